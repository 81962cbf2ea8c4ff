#include "editor/text_edit_view.h"

#include "app/app.h"
#include "app/command_ids.h"
#include "app/frame.h"
#include "editor/child_frame.h"
#include "editor/text_edit_ctrl.h"
#include "platform/paths.h"

#include <wx/time.h>

wxIMPLEMENT_DYNAMIC_CLASS(OrvikTextEditView, wxView);

// clang-format off
wxBEGIN_EVENT_TABLE(OrvikTextEditView, wxView)
    // Edit menu state
    EVT_UPDATE_UI(wxID_UNDO, OrvikTextEditView::OnUpdateUndo)
    EVT_UPDATE_UI(wxID_REDO, OrvikTextEditView::OnUpdateRedo)
    EVT_UPDATE_UI(wxID_CUT, OrvikTextEditView::OnUpdateHasSelection)
    EVT_UPDATE_UI(wxID_COPY, OrvikTextEditView::OnUpdateHasSelection)
    EVT_UPDATE_UI(wxID_CLEAR, OrvikTextEditView::OnUpdateHasSelection)
    EVT_UPDATE_UI(wxID_PASTE, OrvikTextEditView::OnUpdatePaste)
    EVT_UPDATE_UI(wxID_SELECTALL, OrvikTextEditView::OnUpdateSelectAll)
    EVT_UPDATE_UI(wxID_FIND, OrvikTextEditView::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(ID_CLOSE_ALL, OrvikTextEditView::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(ID_SAVE_ALL, OrvikTextEditView::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(ID_SHOW_CALLTIP, OrvikTextEditView::OnUpdateShowCallTip)
    // Edit menu commands
    EVT_MENU(wxID_UNDO, OrvikTextEditView::OnUndo)
    EVT_MENU(wxID_REDO, OrvikTextEditView::OnRedo)
    EVT_MENU(wxID_CUT, OrvikTextEditView::OnCut)
    EVT_MENU(wxID_COPY, OrvikTextEditView::OnCopy)
    EVT_MENU(wxID_CLEAR, OrvikTextEditView::OnClear)
    EVT_MENU(wxID_PASTE, OrvikTextEditView::OnPaste)
    EVT_MENU(wxID_SELECTALL, OrvikTextEditView::OnSelectAll)
    EVT_MENU(ID_SHOW_CALLTIP, OrvikTextEditView::OnShowCallTip)
wxEND_EVENT_TABLE()
    // clang-format on

    bool OrvikTextEditView::OnCreate(wxDocument* doc, long)
{
    // A file is never open twice: bring the open one forward instead; the
    // framework then drops this view and its document before reading.
    const wxString name = doc->GetFilename();
    if (!name.empty()) {
        for (wxDocument* other : doc->GetDocumentManager()->GetDocumentsVector()) {
            // An untitled document's name is no file.
            if (other == doc || !other->GetDocumentSaved() ||
                !SamePath(other->GetFilename(), name))
                continue;
            auto* view = wxDynamicCast(other->GetFirstView(), OrvikTextEditView);
            if (!view || !view->m_child_frame)
                continue;
            if (view->m_child_frame->IsIconized())
                view->m_child_frame->Iconize(false);
            view->m_child_frame->Activate();
            view->m_child_frame->SetFocus();
            view->m_editor->SetSTCFocus(true);
            return false;
        }
    }

    long style = 0;
    if (OrvikFrame* frame = GetMainFrame()) {
        wxMDIChildFrame* active = frame->GetActiveChild();
        if (active ? active->IsMaximized() : frame->GetOpenMaximized())
            style = wxMAXIMIZE;
    }
    m_child_frame = GetAppObject()->CreateChildFrame(doc, this, style);
    m_child_frame->SetTextView(this);
    m_editor = m_child_frame->GetEditor();
    SetFrame(m_child_frame);
    m_child_frame->Show();
    Activate(true);
    m_editor->SetFocus();
    return true;
}

bool OrvikTextEditView::OnClose(bool delete_window)
{
    if (!wxView::OnClose(delete_window))
        return false;
    Activate(false);
    // wx 3.2 destroys the frame in ~wxView; only drop our pointers here.
    if (delete_window) {
        m_editor = nullptr;
    }
    return true;
}

void OrvikTextEditView::OnUndo(wxCommandEvent&)
{
    m_editor->Undo();
}

void OrvikTextEditView::OnRedo(wxCommandEvent&)
{
    m_editor->Redo();
}

void OrvikTextEditView::OnCut(wxCommandEvent&)
{
    m_editor->Cut();
}

void OrvikTextEditView::OnCopy(wxCommandEvent&)
{
    m_editor->Copy();
}

void OrvikTextEditView::OnPaste(wxCommandEvent&)
{
    m_editor->Paste();
}

void OrvikTextEditView::OnClear(wxCommandEvent&)
{
    m_editor->Clear();
}

void OrvikTextEditView::OnSelectAll(wxCommandEvent&)
{
    m_editor->SelectAll();
}

void OrvikTextEditView::OnUpdateUndo(wxUpdateUIEvent& event)
{
    event.Enable(m_editor && m_editor->CanUndo());
}

void OrvikTextEditView::OnUpdateRedo(wxUpdateUIEvent& event)
{
    event.Enable(m_editor && m_editor->CanRedo());
}

void OrvikTextEditView::OnUpdateHasSelection(wxUpdateUIEvent& event)
{
    event.Enable(m_editor && m_editor->GetSelectionStart() != m_editor->GetSelectionEnd());
}

void OrvikTextEditView::OnUpdatePaste(wxUpdateUIEvent& event)
{
    // Asking the X server about the clipboard waits for its answer; on every
    // idle pass that slows typing down, so the answer is kept a moment.
    static wxLongLong asked_at = 0;
    static bool can_paste = false;
    const wxLongLong now = wxGetLocalTimeMillis();
    if (m_editor && now - asked_at > 300) {
        can_paste = m_editor->CanPaste();
        asked_at = now;
    }
    event.Enable(m_editor && can_paste);
}

void OrvikTextEditView::OnUpdateSelectAll(wxUpdateUIEvent& event)
{
    event.Enable(m_editor && (m_editor->GetSelectionEnd() < m_editor->GetLength() ||
                              m_editor->GetSelectionStart() > 0));
}

void OrvikTextEditView::OnUpdateAlwaysEnabled(wxUpdateUIEvent& event)
{
    event.Enable(true);
}

void OrvikTextEditView::OnShowCallTip(wxCommandEvent&)
{
    m_editor->ShowCallTip(m_editor->GetCurrentLine());
}

void OrvikTextEditView::OnUpdateShowCallTip(wxUpdateUIEvent& event)
{
    event.Enable(m_editor && m_editor->GetShowCallTips());
}

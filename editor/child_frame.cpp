#include "editor/child_frame.h"

#include "editor/doc_manager.h"
#include "editor/editor_host.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_view.h"

#include <utility>

namespace {

// Room for the editor's two scroll bars and a little text.
const wxSize kMinEditorSize(100, 100);

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(OrvikChildFrame, wxDocMDIChildFrame)
    EVT_SET_FOCUS(OrvikChildFrame::OnSetFocus)
    EVT_MOVE(OrvikChildFrame::OnMove)
wxEND_EVENT_TABLE()
    // clang-format on

    OrvikChildFrame::OrvikChildFrame(wxDocument* doc, wxView* view, wxMDIParentFrame* parent,
                                     wxWindowID id, const wxString& title, const wxPoint& pos,
                                     const wxSize& size, long style, const wxString& name)
    : wxDocMDIChildFrame(doc, view, parent, id, title, pos, size, style, name)
{
    // The editor covers the frame, which paints nothing itself. GTK has the
    // frame draw under every repaint of the editor, a caret blink's too, and
    // erasing its background first looks up the theme's colours and font,
    // which costs more than the editor's own repaint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The frame has no size of its own yet; the editor starts at the size it
    // will have, or at least at one that holds its scroll bars.
    wxSize initial = kMinEditorSize;
    if (wxWindow* client = parent ? parent->GetClientWindow() : nullptr)
        initial.IncTo(client->GetClientSize());
    m_editor = new OrvikTextEditCtrl(wxDynamicCast(view, OrvikTextEditView), this,
                                     wxDefaultPosition, initial, wxVSCROLL | wxHSCROLL);
    SetTitle("TextEditView");
}

OrvikChildFrame::~OrvikChildFrame()
{
    // The view that made this frame is going away: the manager is reached
    // directly.
    auto* manager = dynamic_cast<OrvikDocManager*>(wxDocManager::GetDocumentManager());
    if (OrvikEditorHost* host = manager ? manager->GetHost() : nullptr)
        if (m_editor)
            host->ForgetEditor(m_editor);
    if (m_recent_files_menu && manager)
        manager->FileHistoryRemoveMenu(m_recent_files_menu);
}

bool OrvikChildFrame::Layout()
{
    const wxSize client = GetClientSize();
    if (client.x < kMinEditorSize.x || client.y < kMinEditorSize.y)
        return false;
    return wxDocMDIChildFrame::Layout();
}

void OrvikChildFrame::MakeMenuBarWhenActive(std::function<void()> make)
{
    m_make_menu_bar = std::move(make);
    // Bound after the framework's own handler, so it comes first: the view
    // that the activation makes current finds its frame's menus.
    Bind(wxEVT_ACTIVATE, &OrvikChildFrame::OnActivate, this);
}

void OrvikChildFrame::OnActivate(wxActivateEvent& event)
{
    event.Skip();
    if (!event.GetActive() || !m_make_menu_bar)
        return;
    Unbind(wxEVT_ACTIVATE, &OrvikChildFrame::OnActivate, this);
    std::exchange(m_make_menu_bar, nullptr)();
}

void OrvikChildFrame::Raise()
{
    // The framework raises every document it opens. One opened behind the
    // current document would take the page and the keyboard from it, and be
    // laid out and coloured for nothing; GTK then reports the focus moving
    // back and forth on stderr.
    auto* manager = dynamic_cast<OrvikDocManager*>(wxDocManager::GetDocumentManager());
    if (OrvikEditorHost* host = manager ? manager->GetHost() : nullptr;
        host && host->OpensInBackground())
        return;
    wxDocMDIChildFrame::Raise();
}

wxPoint OrvikChildFrame::GetRestoredPosition() const
{
    return GetPosition();
}

wxSize OrvikChildFrame::GetRestoredSize() const
{
    return GetSize();
}

void OrvikChildFrame::OnSetFocus(wxFocusEvent& event)
{
    wxDocument* doc = m_view ? m_view->GetDocument() : nullptr;
    if (OrvikEditorHost* host = EditorHostOf(doc)) {
        host->SelectDocumentTab(doc->GetFilename(), doc->IsModified());
        host->ShowOutlineOf(m_editor);
    }
    // The frame is only the editor's holder: typing goes to the editor.
    if (m_editor && wxWindow::FindFocus() == this)
        m_editor->SetFocus();
    event.Skip();
}

void OrvikChildFrame::OnMove(wxMoveEvent& event)
{
    if (m_editor)
        m_editor->CancelCallTip();
    event.Skip();
}

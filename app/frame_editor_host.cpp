// The frame's side of what the editors ask of the program: it passes each
// request to the part of the window that serves it.
#include "app/app.h"
#include "app/file_notebook.h"
#include "app/frame.h"
#include "app/single_instance.h"
#include "designplate/design_plate.h"
#include "editor/text_edit_ctrl.h"

OrvikChildFrame* OrvikFrame::CreateChildFrame(wxDocument* doc, wxView* view, long extra_style)
{
    return GetAppObject()->CreateChildFrame(doc, view, extra_style);
}

// A new document frame follows the active child frame's maximized state; with no child open, the
// stored m_open_maximized setting decides instead.
bool OrvikFrame::OpensMaximized() const
{
    wxMDIChildFrame* active = GetActiveChild();
    return active ? active->IsMaximized() : m_open_maximized;
}

void OrvikFrame::QueueOpen(const wxString& path)
{
    QueueOpenRequest(this, path);
}

// Returns false and adds nothing while there is no file notebook; otherwise it adds the tab and
// repaints the notebook when that tab is its only page.
bool OrvikFrame::AddDocumentTab(const wxString& path, bool modified)
{
    if (!m_file_notebook)
        return false;
    m_file_notebook->AddTab(path, modified);
    if (m_file_notebook->GetPageCount() == 1)
        m_file_notebook->Refresh();
    return true;
}

void OrvikFrame::RenameDocumentTab(const wxString& old_path, const wxString& new_path,
                                   bool modified)
{
    if (m_file_notebook)
        m_file_notebook->RenameTab(old_path, new_path, modified);
}

void OrvikFrame::RemoveDocumentTab(const wxString& path)
{
    if (m_file_notebook)
        m_file_notebook->RemoveTab(path);
}

// The tab is looked up by its path through FindTab, and the modified flag goes with the selection.
void OrvikFrame::SelectDocumentTab(const wxString& path, bool modified)
{
    if (m_file_notebook)
        m_file_notebook->SelectTab(m_file_notebook->FindTab(path), modified);
}

void OrvikFrame::ShowOutlineOf(OrvikTextEditCtrl* editor)
{
    if (m_design_plate)
        m_design_plate->ShowSectionTree(editor);
}

void OrvikFrame::UpdateOutlineOf(OrvikTextEditCtrl* editor)
{
    m_design_plate->UpdateSectionView(editor, false);
}

// Clears the Design Plate's shown editor only when it is this editor, so the plate keeps no
// pointer to it; other editors leave the plate as it is.
void OrvikFrame::ForgetEditor(OrvikTextEditCtrl* editor)
{
    if (m_design_plate && m_design_plate->GetShownEditor() == editor)
        m_design_plate->ClearShownEditor();
}

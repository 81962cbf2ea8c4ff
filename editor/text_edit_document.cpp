#include "editor/text_edit_document.h"

#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_view.h"
#include "platform/message_box.h"
#include "platform/paths.h"

wxIMPLEMENT_DYNAMIC_CLASS(OrvikTextEditDocument, wxDocument);

OrvikTextEditView* OrvikTextEditDocument::GetTextView() const
{
    return wxDynamicCast(GetFirstView(), OrvikTextEditView);
}

OrvikTextEditCtrl* OrvikTextEditDocument::GetEditor() const
{
    OrvikTextEditView* view = GetTextView();
    return view ? view->GetEditor() : nullptr;
}

bool OrvikTextEditDocument::OnOpenDocument(const wxString& path)
{
    OrvikTextEditCtrl* editor = GetEditor();
    if (!IsRegularFile(path) || !editor || !editor->LoadFile(path)) {
        OrvikMessageBox("Error opening \"" + path +
                            ".\nPlease verify the file exists and readable.",
                        "Open File Error", wxOK | wxICON_ERROR | wxCENTRE);
        return false;
    }
    SetFilename(path, true);
    Modify(false);
    SetDocumentSaved(true);
    UpdateAllViews();
    return true;
}

bool OrvikTextEditDocument::OnSaveDocument(const wxString& path)
{
    OrvikTextEditCtrl* editor = GetEditor();
    if (!editor || !editor->SaveFile(path))
        return false;
    Modify(false);
    SetFilename(path, false);
    SetDocumentSaved(true);
    return true;
}

bool OrvikTextEditDocument::OnNewDocument()
{
    return wxDocument::OnNewDocument();
}

bool OrvikTextEditDocument::OnCloseDocument()
{
    NotifyClosing();
    DeleteContents();
    Modify(false);
    return true;
}

bool OrvikTextEditDocument::IsModified() const
{
    OrvikTextEditCtrl* editor = GetEditor();
    return wxDocument::IsModified() || (editor && editor->GetModify());
}

void OrvikTextEditDocument::Modify(bool modified)
{
    wxDocument::Modify(modified);
    if (!modified)
        if (OrvikTextEditCtrl* editor = GetEditor())
            editor->SetSavePoint();
}

wxString OrvikTextEditDocument::GetText() const
{
    OrvikTextEditCtrl* editor = GetEditor();
    return editor ? editor->GetText() : wxString();
}

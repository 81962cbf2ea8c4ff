/*
 * Runs one open script through open, save, Save As and close, with all text held in and moved by
 * the first view's editor control. Opening checks the path, loads through the control, records the
 * absolute path, adds the notebook tab, and then offers recovery of a save that was cut off. Every
 * save goes through WriteTo, which asks about changes on disk and about the encoding before the
 * control writes. The modified state joins wxDocument's flag and the control's own, and
 * Modify(false) sets the control's save point so both clear together. Replacing another open
 * document of the same file is split into asking before the write and closing after it.
 */
#include "editor/text_edit_document.h"

#include "editor/child_frame.h"
#include "editor/doc_manager.h"
#include "editor/editor_host.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_view.h"
#include "platform/atomic_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

wxIMPLEMENT_DYNAMIC_CLASS(OrvikTextEditDocument, wxDocument);

// Example: ("setup", "nsi") gives "setup.nsi", while ("setup.txt", "nsi") and ("setup", "*")
// return the name unchanged.
wxString AddDefaultExtension(const wxString& name, const wxString& default_extension)
{
    if (wxFileName(name).HasExt() || default_extension.empty() || default_extension == "*")
        return name;
    return name + "." + default_extension;
}

// Null when there is no view or the first view is of another class, so callers must check.
OrvikTextEditView* OrvikTextEditDocument::GetTextView() const
{
    return wxDynamicCast(GetFirstView(), OrvikTextEditView);
}

OrvikTextEditCtrl* OrvikTextEditDocument::GetEditor() const
{
    OrvikTextEditView* view = GetTextView();
    return view ? view->GetEditor() : nullptr;
}

bool CanOpenAsDocument(const wxString& path)
{
    // Only regular files: a FIFO or a device would hang the read.
    return IsRegularFile(path) && wxFileName::IsFileReadable(path);
}

// One "Error opening" line per path, followed by a single closing hint.
void ShowOpenErrors(const wxArrayString& paths)
{
    if (paths.empty())
        return;
    wxString message;
    for (const wxString& path : paths)
        message += "Error opening \"" + path + ".\n";
    OrvikMessageBox(message + "Please verify the file exists and readable.", "Open File Error",
                    wxOK | wxICON_ERROR | wxCENTRE);
}

// The path is checked before the control is touched, so a FIFO or unreadable file never reaches
// LoadFile.
bool OrvikTextEditDocument::OnOpenDocument(const wxString& path)
{
    if (!CanOpenAsDocument(path)) {
        ShowOpenErrors(wxArrayString(1, &path));
        return false;
    }
    OrvikTextEditCtrl* editor = GetEditor();
    if (!editor || !editor->LoadFile(path)) {
        OrvikMessageBox("Error opening \"" + path + ".", "Open File Error",
                        wxOK | wxICON_ERROR | wxCENTRE);
        return false;
    }
    // Documents carry absolute paths, whatever road opened them.
    const wxString full_path = NormalisePath(path);
    SetFilename(full_path, true);
    AddNotebookTab(full_path, false);
    // Sets the control's save point, so the freshly loaded text does not count as an unsaved
    // change.
    Modify(false);
    SetDocumentSaved(true);
    UpdateAllViews();
    // Runs last, after the tab exists, because accepting the offer marks the document modified
    // again.
    OfferTextBeforeCutSave(full_path);
    return true;
}

void OrvikTextEditDocument::OfferTextBeforeCutSave(const wxString& path)
{
    // cut[0] is taken as the newest copy; all the others are dropped whatever the answer.
    const std::vector<std::string> cut = CutSavesOf(std::string(path.fn_str()));
    OrvikTextEditCtrl* editor = GetEditor();
    if (cut.empty() || !editor)
        return;
    const int answer = OrvikMessageBox(
        "The last save of \"" + path +
            "\" was cut off before it ended (the program was ended while it wrote): the file "
            "may hold part of the new text and part of the old.\n\nDo you want the whole text "
            "it had before that save back? It opens as an unsaved change.",
        "Orvik Lum", wxYES_NO | wxICON_EXCLAMATION, editor);
    // Older copies hold texts older still; the newest is the one to offer.
    for (std::size_t i = 1; i < cut.size(); ++i)
        DropCutSave(cut[i]);
    if (answer != wxYES) {
        DropCutSave(cut[0]);
        return;
    }
    // The copy stays until the file is written whole again.
    wxString error;
    // The copy's path comes back in file-name bytes and is converted with the file-name converter;
    // on failure the copy is kept and the document stays unmodified.
    if (!editor->LoadTextOf(wxString(cut[0].c_str(), *wxConvFileName), path, &error)) {
        OrvikMessageBox(error, "Open File Error", wxOK | wxICON_ERROR | wxCENTRE, editor);
        return;
    }
    // The recovered text differs from the file on disk, so it must show as unsaved.
    Modify(true);
}

bool OrvikTextEditDocument::OnNewDocument()
{
    if (!wxDocument::OnNewDocument())
        return false;
    // The tab is added as modified, under the default name the base class gave.
    AddNotebookTab(GetFilename(), true);
    return true;
}

bool OrvikTextEditDocument::Save()
{
    // The base class goes to SaveAs for a document never saved, and otherwise to OnSaveDocument,
    // so every write reaches WriteTo.
    return wxDocument::Save();
}

bool OrvikTextEditDocument::WriteTo(const wxString& path)
{
    OrvikTextEditCtrl* editor = GetEditor();
    if (!editor)
        return false;
    // The overwrite question defaults to No, and declining abandons the save.
    if (editor->ChangedOnDisk(path) &&
        OrvikMessageBox("The file \"" + path +
                            "\" has been changed on disk since it was opened. Do you want to "
                            "overwrite it?",
                        "Orvik Lum", wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, editor) != wxYES)
        return false;
    if (!editor->CanSaveInItsEncoding()) {
        // A Windows-1252 file that now holds characters that encoding lacks.
        const int answer = OrvikMessageBox(
            "\"" + path +
                "\" holds characters that its encoding (Windows-1252) cannot store.\n\nSave it "
                "as UTF-8 instead?",
            "Orvik Lum", wxYES_NO | wxICON_EXCLAMATION, editor);
        if (answer != wxYES)
            return false;
        // The switch to UTF-8 with BOM stays on the control even if the write below then fails.
        editor->SetScriptEncoding(OrvikScriptEncoding::Utf8Bom);
    }
    wxString error;
    if (!editor->SaveFile(path, &error)) {
        OrvikMessageBox("Could not save \"" + path + "\".\n\n" + error, "Orvik Lum",
                        wxOK | wxICON_ERROR, editor);
        return false;
    }
    return true;
}

bool OrvikTextEditDocument::OnSaveDocument(const wxString& path)
{
    // Taken before the write so the tab can be renamed from the name it was registered under.
    const wxString old_name = GetFilename();
    if (!WriteTo(path))
        return false;
    Modify(false);
    // false: the views are not told of the name change here.
    SetFilename(path, false);
    SetDocumentSaved(true);
    if (old_name != path)
        RenameNotebookTab(old_name, path);
    return true;
}

bool OrvikTextEditDocument::SaveAs()
{
    wxDocTemplate* temp = GetDocumentTemplate();
    if (!temp)
        return false;
    const wxString old_name = GetFilename();
    wxString name = wxFileSelector(_("Save as"), temp->GetDirectory(), wxFileNameFromPath(old_name),
                                   temp->GetDefaultExtension(), temp->GetFileFilter(),
                                   wxFD_SAVE | wxFD_OVERWRITE_PROMPT, GetDocumentWindow());
    // An empty name means the dialog was cancelled.
    if (name.empty())
        return false;
    name = AddDefaultExtension(name, temp->GetDefaultExtension());

    std::vector<wxWeakRef<wxDocument>> replaced;
    // Only asks: the other documents stay open until the write below succeeds, so a failed write
    // changes nothing.
    if (!AskToReplaceOtherDocumentsOf(GetDocumentManager(), name, this, &replaced))
        return false;

    if (!WriteTo(name))
        return false;
    // Weak references that have gone null are skipped there.
    CloseReplacedDocuments(replaced);
    // Renamed only now that the file holds the text.
    RenameNotebookTab(old_name, name);
    SetFilename(name, false);
    SetTitle(wxFileNameFromPath(name));
    GetDocumentManager()->AddFileToHistory(name);
    // Unlike OnSaveDocument, the views are told of the new name, and the file joins the history.
    for (wxView* view : GetViewsVector())
        view->OnChangeFilename();
    Modify(false);
    SetDocumentSaved(true);
    if (wxView* view = GetFirstView())
        view->Activate(true);
    return true;
}

bool OrvikTextEditDocument::OnCloseDocument()
{
    NotifyClosing();
    DeleteContents();
    // Clears both modified flags, so nothing asks to save once the contents are gone.
    Modify(false);
    // A document without a file name never registered a tab under a path.
    if (!GetFilename().empty())
        RemoveNotebookTab(GetFilename());
    return true;
}

bool OrvikTextEditDocument::IsModified() const
{
    OrvikTextEditCtrl* editor = GetEditor();
    // Either flag is enough: edits in the control set its modify flag without going through
    // Modify.
    return wxDocument::IsModified() || (editor && editor->GetModify());
}

void OrvikTextEditDocument::Modify(bool modified)
{
    wxDocument::Modify(modified);
    // Only clearing reaches the control; Modify(true) leaves the control's save point where it
    // was.
    if (!modified)
        if (OrvikTextEditCtrl* editor = GetEditor())
            editor->SetSavePoint();
}

wxString OrvikTextEditDocument::GetText() const
{
    OrvikTextEditCtrl* editor = GetEditor();
    if (!editor)
        return wxString();
    // Not the control's GetText: that stops at the first NUL.
    const std::string bytes = editor->GetTextBytes();
    // Decoded as UTF-8 over the whole byte count, so embedded NULs survive.
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

void OrvikTextEditDocument::AddNotebookTab(const wxString& path, bool modified)
{
    OrvikEditorHost* host = EditorHostOf(this);
    // Without a host, or when the host does not add the tab, nothing is focused either.
    if (!host || !host->AddDocumentTab(path, modified))
        return;
    // A background open leaves focus with whatever holds it now.
    if (host->OpensInBackground())
        return;
    if (OrvikTextEditView* view = GetTextView()) {
        OrvikChildFrame* child = view->GetChildFrame();
        if (child) {
            // A minimised child frame is restored first, so the focus lands on a visible window.
            if (child->IsIconized())
                child->Iconize(false);
            child->SetFocus();
        }
        if (view->GetEditor())
            view->GetEditor()->SetFocus();
    }
}

void OrvikTextEditDocument::RenameNotebookTab(const wxString& old_path, const wxString& new_path)
{
    if (OrvikEditorHost* host = EditorHostOf(this))
        host->RenameDocumentTab(old_path, new_path, IsModified());
}

void OrvikTextEditDocument::RemoveNotebookTab(const wxString& path)
{
    if (OrvikEditorHost* host = EditorHostOf(this))
        host->RemoveDocumentTab(path);
}

bool AskToReplaceOtherDocumentsOf(wxDocManager* manager, const wxString& path,
                                  const wxDocument* keep,
                                  std::vector<wxWeakRef<wxDocument>>* leaving)
{
    // Matches are collected first so the documents list is not walked while message boxes run;
    // `keep` and unnamed documents are never matched.
    std::vector<wxDocument*> others;
    const OrvikSamePath same_as_path(path);
    for (wxDocument* doc : manager->GetDocumentsVector()) {
        if (doc != keep && !doc->GetFilename().empty() && same_as_path(doc->GetFilename()))
            others.push_back(doc);
    }
    for (wxDocument* other : others) {
        const int answer = OrvikMessageBox(
            "An instance of '" + path +
                "' is already open.\nSaving this document will remove the current window.  "
                "Are you sure?",
            "Orvik Lum", wxYES_NO | wxICON_EXCLAMATION);
        if (answer != wxYES)
            return false;
        if (other->IsModified()) {
            const int save = OrvikMessageBox(
                wxString::Format("Do you want to save changes to document %s?",
                                 other->GetUserReadableName()),
                "Orvik Lum", wxYES_NO | wxCANCEL | wxICON_QUESTION, other->GetDocumentWindow());
            // Cancel, or a save that fails, aborts the whole replacement; No lets the changes go.
            if (save == wxCANCEL || (save == wxYES && !other->Save()))
                return false;
        }
        leaving->push_back(other);
    }
    return true;
}

void CloseReplacedDocuments(const std::vector<wxWeakRef<wxDocument>>& leaving)
{
    for (wxDocument* doc : leaving) {
        if (!doc)
            continue;
        // Its unsaved changes were let go when it was asked about.
        doc->Modify(false);
        doc->Close();
        doc->DeleteAllViews();
    }
}

// One open script. Its text lives in the view's editor control; the
// document loads and saves through it.
#pragma once

#include <wx/docview.h>
#include <wx/weakref.h>

#include <vector>

class OrvikTextEditCtrl;
class OrvikTextEditView;

class OrvikTextEditDocument : public wxDocument {
public:
    bool Save() override;
    bool SaveAs() override;
    bool OnSaveDocument(const wxString& path) override;
    bool OnOpenDocument(const wxString& path) override;
    bool OnNewDocument() override;
    bool OnCloseDocument() override;
    bool IsModified() const override;
    void Modify(bool modified) override;

    void AddNotebookTab(const wxString& path, bool modified);
    void RenameNotebookTab(const wxString& old_path, const wxString& new_path);
    void RemoveNotebookTab(const wxString& path);
    wxString GetText() const;

    OrvikTextEditView* GetTextView() const;
    OrvikTextEditCtrl* GetEditor() const;

private:
    // Writes the text to a path; reports a failure with the path.
    bool WriteTo(const wxString& path);
    // After a save of the file was cut off by a kill, offers the text the
    // file had before that save.
    void OfferTextBeforeCutSave(const wxString& path);

    wxDECLARE_DYNAMIC_CLASS(OrvikTextEditDocument);
};

// A regular file this user may read: what a document can be opened from.
bool CanOpenAsDocument(const wxString& path);
// Says that the files could not be opened, as File > Open says it of one
// file: one message for all of them. Nothing for an empty list.
void ShowOpenErrors(const wxArrayString& paths);

// The name Save As gives a file typed without an extension: the template's
// default extension is added, except for the catch-all template, whose "*"
// is no extension.
wxString AddDefaultExtension(const wxString& name, const wxString& default_extension);

// Before a file is written over by a document saved under its name, or by a
// generated script, another open document of that file must go: each is
// asked about, and about its own unsaved changes (saved, let go, or the
// whole replacement cancelled). false when the user refuses: the file must
// then be left alone. Nothing is closed yet: `leaving` gets the documents
// that go, for CloseReplacedDocuments once the file is written, so that a
// failed write leaves them open as they were.
bool AskToReplaceOtherDocumentsOf(wxDocManager* manager, const wxString& path,
                                  const wxDocument* keep,
                                  std::vector<wxWeakRef<wxDocument>>* leaving);
void CloseReplacedDocuments(const std::vector<wxWeakRef<wxDocument>>& leaving);

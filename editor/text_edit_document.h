// One open script. Its text lives in the view's editor control; the
// document loads and saves through it.
#pragma once

#include <wx/docview.h>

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

    wxDECLARE_DYNAMIC_CLASS(OrvikTextEditDocument);
};

// The name Save As gives a file typed without an extension: the template's
// default extension is added, except for the catch-all template, whose "*"
// is no extension.
wxString AddDefaultExtension(const wxString& name, const wxString& default_extension);

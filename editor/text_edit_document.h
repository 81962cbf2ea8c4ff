// One open script. Its text lives in the view's editor control.
#pragma once

#include <wx/docview.h>

class OrvikTextEditCtrl;
class OrvikTextEditView;

class OrvikTextEditDocument : public wxDocument {
public:
    bool OnOpenDocument(const wxString& path) override;
    bool OnSaveDocument(const wxString& path) override;
    bool OnNewDocument() override;
    bool OnCloseDocument() override;
    bool IsModified() const override;
    void Modify(bool modified) override;

    wxString GetText() const;

    OrvikTextEditView* GetTextView() const;
    OrvikTextEditCtrl* GetEditor() const;

private:
    wxDECLARE_DYNAMIC_CLASS(OrvikTextEditDocument);
};

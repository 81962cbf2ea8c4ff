// The document manager of the script documents.
#pragma once

#include <wx/docview.h>

class OrvikDocManager : public wxDocManager {
public:
    using wxDocManager::wxDocManager;

    wxDocTemplate* SelectDocumentPath(wxDocTemplate** templates, int count, wxString& path,
                                      long flags, bool save = false) override;
    wxDocTemplate* FindTemplateForPath(const wxString& path) override;
    wxString MakeNewDocumentName() override;
    // The Design Plate's View page shows the outline of the document that is
    // current now, whichever way it became current.
    void ActivateView(wxView* view, bool activate = true) override;
    // Puts a document just before another in the manager's order (the order
    // of Save All and of the session written at exit).
    void MoveDocumentBefore(wxDocument* doc, wxDocument* next);
};

// The Open dialog's list of file types: the NSIS entry first, then each
// visible template as "description (filter) |filter".
wxString MakeOpenDialogFilter(wxDocTemplate** templates, int count);

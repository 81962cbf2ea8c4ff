// The document manager of the script documents.
#pragma once

#include <wx/docview.h>

class OrvikDocManager : public wxDocManager {
public:
    using wxDocManager::wxDocManager;

    wxDocTemplate* FindTemplateForPath(const wxString& path) override;
    wxString MakeNewDocumentName() override;
};

#include "editor/doc_manager.h"

#include <wx/intl.h>

wxDocTemplate* OrvikDocManager::FindTemplateForPath(const wxString& path)
{
    // The first template whose filter matches, else the catch-all last one.
    wxDocTemplate* last = nullptr;
    for (wxList::compatibility_iterator node = GetTemplates().GetFirst(); node;
         node = node->GetNext()) {
        auto* temp = static_cast<wxDocTemplate*>(node->GetData());
        if (temp->FileMatchesTemplate(path))
            return temp;
        last = temp;
    }
    return last;
}

wxString OrvikDocManager::MakeNewDocumentName()
{
    return wxString::Format(_("Untitled%d"), m_defaultDocumentNameCounter++);
}

#include "editor/doc_manager.h"

#include "editor/child_frame.h"
#include "editor/editor_host.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_view.h"
#include "platform/message_box.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>

wxString MakeOpenDialogFilter(wxDocTemplate** templates, int count)
{
    wxString filter = "NSIS Files (*.nsi;*.nsh)|*.nsi;*.nsh";
    for (int i = 0; i < count; ++i) {
        if (!templates[i]->IsVisible())
            continue;
        filter += "|" + templates[i]->GetDescription() + " (" + templates[i]->GetFileFilter() +
                  ") |" + templates[i]->GetFileFilter();
    }
    return filter;
}

wxDocTemplate* OrvikDocManager::SelectDocumentPath(wxDocTemplate** templates, int count,
                                                   wxString& path, long, bool)
{
    wxFileDialog dialog(wxTheApp->GetTopWindow(), "Select a file", GetLastDirectory(), wxString(),
                        MakeOpenDialogFilter(templates, count), wxFD_OPEN | wxFD_MULTIPLE);
    if (dialog.ShowModal() != wxID_OK)
        return nullptr;
    wxArrayString paths;
    dialog.GetPaths(paths);
    if (paths.empty() || paths[0].empty()) {
        path.clear();
        return nullptr;
    }
    if (!wxFileName::FileExists(paths[0])) {
        const wxString caption = wxTheApp->GetAppDisplayName().empty() ? "File error" : "Orvik Lum";
        OrvikMessageBox("Sorry, could not open this file.", caption, wxOK | wxICON_EXCLAMATION,
                        wxTheApp->GetTopWindow());
        path.clear();
        return nullptr;
    }
    SetLastDirectory(wxFileName(paths[0]).GetPath());
    path = paths[0];
    // The further files open afterwards, as requests to this instance (a
    // connection to our own server from this thread would block).
    for (size_t i = 1; i < paths.size(); ++i)
        if (m_host)
            m_host->QueueOpen(paths[i]);
    return FindTemplateForPath(path);
}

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

void OrvikDocManager::ActivateView(wxView* view, bool activate)
{
    // The framework activates every document it creates; one opened behind
    // the current document leaves that one current.
    if (m_host && m_host->OpensInBackground())
        return;
    wxDocManager::ActivateView(view, activate);
    if (!m_host)
        return;
    auto* current = wxDynamicCast(GetCurrentView(), OrvikTextEditView);
    m_host->ShowOutlineOf(current ? current->GetEditor() : nullptr);
}

void OrvikDocManager::AddFileToHistory(const wxString& file)
{
    if (m_host && m_host->OpensInBackground()) {
        m_waiting_history.push_back(file);
        return;
    }
    AddWaitingFilesToHistory();
    wxDocManager::AddFileToHistory(file);
}

void OrvikDocManager::AddWaitingFilesToHistory()
{
    wxFileHistory* history = GetFileHistory();
    const size_t kept = history ? history->GetMaxFiles() : 0;
    const size_t count = m_waiting_history.size();
    for (size_t i = count > kept ? count - kept : 0; i < count; ++i)
        wxDocManager::AddFileToHistory(m_waiting_history[i]);
    m_waiting_history.clear();
}

const OrvikApiFile* OrvikDocManager::GetApiFile() const
{
    return m_host ? &m_host->GetApiFile() : nullptr;
}

OrvikTextEditCtrl* OrvikDocManager::GetCurrentEditor() const
{
    auto* view = wxDynamicCast(GetCurrentView(), OrvikTextEditView);
    return view ? view->GetEditor() : nullptr;
}

void OrvikDocManager::FocusCurrentEditor()
{
    auto* view = wxDynamicCast(GetCurrentView(), OrvikTextEditView);
    if (!view || !view->GetChildFrame())
        return;
    if (view->GetChildFrame()->IsIconized())
        view->GetChildFrame()->Iconize(false);
    if (view->GetEditor())
        view->GetEditor()->SetFocus();
}

OrvikEditorHost* EditorHostOf(const wxDocument* doc)
{
    auto* manager = doc ? dynamic_cast<OrvikDocManager*>(doc->GetDocumentManager()) : nullptr;
    return manager ? manager->GetHost() : nullptr;
}

OrvikEditorHost* EditorHostOf(const wxView* view)
{
    return view ? EditorHostOf(view->GetDocument()) : nullptr;
}

void OrvikDocManager::MoveDocumentBefore(wxDocument* doc, wxDocument* next)
{
    if (doc == next || !m_docs.Find(doc) || !m_docs.Find(next))
        return;
    m_docs.DeleteObject(doc);
    m_docs.Insert(m_docs.Find(next), doc);
}

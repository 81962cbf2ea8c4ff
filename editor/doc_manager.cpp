/*
 * Adapts the wxWidgets document manager to the editor. A file that is already open is brought
 * forward instead of being opened again. While the host opens documents in the background,
 * activation and history updates are held back. FindOpenDocument caches a file identity per
 * document in m_known_files and prunes the cache once it outgrows the open documents.
 */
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
    // The NSIS filter comes first, which makes it the dialog's initial choice; each visible
    // template adds its own description and pattern after it.
    wxString filter = "NSIS Files (*.nsi;*.nsh)|*.nsi;*.nsh";
    for (int i = 0; i < count; ++i) {
        if (!templates[i]->IsVisible())
            continue;
        filter += "|" + templates[i]->GetDescription() + " (" + templates[i]->GetFileFilter() +
                  ") |" + templates[i]->GetFileFilter();
    }
    return filter;
}

wxDocument* OrvikDocManager::CreateDocument(const wxString& path_given, long flags)
{
    std::vector<wxDocTemplate*> templates;
    for (wxList::compatibility_iterator node = GetTemplates().GetFirst(); node;
         node = node->GetNext()) {
        auto* temp = static_cast<wxDocTemplate*>(node->GetData());
        if (temp->IsVisible())
            templates.push_back(temp);
    }
    if (templates.empty())
        return nullptr;

    wxString path = path_given;
    wxDocTemplate* temp = nullptr;
    const int count = static_cast<int>(templates.size());
    // A silent open picks the template by path. A new document asks for a type only when more than
    // one template is visible. Any other open shows the file dialog, which also fills in path.
    if (flags & wxDOC_SILENT)
        temp = FindTemplateForPath(path);
    else if (flags & wxDOC_NEW)
        temp = count == 1 ? templates[0] : SelectDocumentType(templates.data(), count);
    else
        temp = SelectDocumentPath(templates.data(), count, path, flags);
    if (!temp)
        return nullptr;

    // A file already open comes forward instead of opening twice.
    if (!path.empty()) {
        if (wxDocument* open = FindOpenDocument(path)) {
            auto* view = wxDynamicCast(open->GetFirstView(), OrvikTextEditView);
            // While the host opens in the background, the document is only activated, not brought
            // forward.
            if (view && !(m_host && m_host->OpensInBackground()))
                view->BringForward();
            else
                open->Activate();
            return open;
        }
    }

    // At the document limit, the first listed document is closed first; if it refuses to close,
    // nothing opens.
    if (static_cast<int>(GetDocuments().GetCount()) >= m_maxDocsOpen &&
        !CloseDocument(static_cast<wxDocument*>(GetDocuments().GetFirst()->GetData())))
        return nullptr;

    wxDocument* doc = temp->CreateDocument(path, flags);
    if (!doc)
        return nullptr;
    doc->SetDocumentName(temp->GetDocumentName());
    // An open that throws still deletes the document's views before the exception moves on, just
    // as a failing open does.
    try {
        if (!(flags & wxDOC_NEW ? doc->OnNewDocument() : doc->OnOpenDocument(path))) {
            doc->DeleteAllViews();
            return nullptr;
        }
    } catch (...) {
        doc->DeleteAllViews();
        throw;
    }
    // Only an opened file that matches its template goes into the recent-files history.
    if (!(flags & wxDOC_NEW) && temp->FileMatchesTemplate(path))
        AddFileToHistory(path);
    doc->Activate();
    return doc;
}

wxDocument* OrvikDocManager::FindOpenDocument(const wxString& path, const wxDocument* except)
{
    // Names are compared as strings; the file system is asked once for the
    // new name and once for each document's, not for every document on
    // every open.
    const OrvikFileIdentity wanted = IdentifyFile(path);
    // Once the cache holds more entries than there are open documents, only the entries of
    // still-open documents are copied into a fresh map.
    if (m_known_files.size() > m_docs.GetCount()) {
        std::unordered_map<const wxDocument*, KnownFile> open;
        for (wxList::compatibility_iterator node = m_docs.GetFirst(); node;
             node = node->GetNext()) {
            const auto* doc = static_cast<const wxDocument*>(node->GetData());
            if (auto found = m_known_files.find(doc); found != m_known_files.end())
                open.insert(*found);
        }
        m_known_files.swap(open);
    }
    for (wxList::compatibility_iterator node = m_docs.GetFirst(); node; node = node->GetNext()) {
        auto* doc = static_cast<wxDocument*>(node->GetData());
        // An untitled document's name is no file.
        if (doc == except || !doc->GetDocumentSaved())
            continue;
        const wxString& name = doc->GetFilename();
        if (name.empty())
            continue;
        KnownFile& known = m_known_files[doc];
        // The identity is recomputed only when a document's file name has changed since its last
        // lookup.
        if (known.name != name) {
            known.name = name;
            known.identity = IdentifyFile(name);
        }
        const OrvikFileIdentity& have = known.identity;
        // A match is the same name, the same normalised path, or the same real path when the
        // wanted path could be resolved.
        if (name == path || have.normalised == wanted.normalised ||
            (!wanted.real.empty() && have.real == wanted.real))
            return doc;
        // The same inode under another name (a hard link) is taken only when
        // the document's file still is that file.
        if (wanted.exists && have.exists && have.device == wanted.device &&
            have.inode == wanted.inode && SamePath(path, name))
            return doc;
    }
    return nullptr;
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
        // The caption falls back to "File error" while the app has no display name.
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
    // Each call advances the counter, so successive untitled names differ.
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
    // After the framework switches views, the outline is given the current editor, or nullptr when
    // the current view is not a text view.
    m_host->ShowOutlineOf(current ? current->GetEditor() : nullptr);
}

void OrvikDocManager::AddFileToHistory(const wxString& file)
{
    // Files opened in the background wait in m_waiting_history. The next foreground add writes
    // them first, in opening order, so the foreground file ends up the newest.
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
    // Only the last GetMaxFiles waiting files can stay in the history, so the earlier ones are
    // skipped. With 12 waiting and room for 9, indices 3 to 11 are added; with no history, none
    // are.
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
    // A minimised frame is restored first, so that its editor can take the focus.
    if (view->GetChildFrame()->IsIconized())
        view->GetChildFrame()->Iconize(false);
    if (view->GetEditor())
        view->GetEditor()->SetFocus();
}

OrvikEditorHost* EditorHostOf(const wxDocument* doc)
{
    // Only a document owned by an OrvikDocManager leads to a host; any other document, or null,
    // gives nullptr.
    auto* manager = doc ? dynamic_cast<OrvikDocManager*>(doc->GetDocumentManager()) : nullptr;
    return manager ? manager->GetHost() : nullptr;
}

OrvikEditorHost* EditorHostOf(const wxView* view)
{
    return view ? EditorHostOf(view->GetDocument()) : nullptr;
}

void OrvikDocManager::MoveDocumentBefore(wxDocument* doc, wxDocument* next)
{
    // Moving a document before itself, or with either document missing from the list, does
    // nothing. Otherwise the document is unlinked and reinserted just before next.
    if (doc == next || !m_docs.Find(doc) || !m_docs.Find(next))
        return;
    m_docs.DeleteObject(doc);
    m_docs.Insert(m_docs.Find(next), doc);
}

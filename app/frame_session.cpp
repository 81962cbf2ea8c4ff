// The main frame's sessions and document tabs: saving and loading *.ose
// files, and keeping the tab bar in step with the documents.
#include "app/app.h"
#include "app/file_notebook.h"
#include "app/frame.h"
#include "common/session_file.h"
#include "editor/child_frame.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_view.h"
#include "platform/config_store.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "prefs/preference_keys.h"

#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <utility>

namespace {

bool FileExists(const std::string& path)
{
    return IsRegularFile(wxString(path.c_str(), *wxConvFileName));
}

std::string Bytes(const wxString& path)
{
    return std::string(path.fn_str());
}

wxString FromBytes(const std::string& path)
{
    return wxString(path.c_str(), *wxConvFileName);
}

// A folder path with its closing separator.
wxString WithSeparator(const wxString& folder)
{
    if (folder.empty() || folder.EndsWith("/"))
        return folder;
    return folder + "/";
}

// GTK matches filter patterns with case, and a session is a session in any
// case.
const char kSessionWildcard[] = "Orvik Session files (*.ose)|*.[oO][sS][eE]";

// Without a reason, the sessions folder could not be made.
void ReportLastFilesNotSaved(const wxString& folder, const wxString& reason = wxString())
{
    OrvikMessageBox(reason.empty()
                        ? wxString::Format("Error saving list of last working files.\n\n"
                                           "Please verify Sessions Path '%s'\nexists and has "
                                           "read/write permissions.",
                                           folder)
                        : "Error saving list of last working files.\n\n" + reason,
                    "Orvik Lum", wxOK | wxICON_ERROR);
}

wxString SessionsFolderForCommands()
{
    const wxString folder =
        ReadText(wxConfigBase::Get(), kPrefSessionsPath, SessionCommandsDefaultSessionsPath());
    return wxDirExists(folder) ? folder : SessionCommandsDefaultSessionsPath();
}

} // namespace

// --- Sessions ----------------------------------------------------------------

bool OrvikFrame::SaveSession(const wxString& path, wxString* error)
{
    wxConfigBase* config = wxConfigBase::Get();
    wxString target = path;
    wxString folder;
    if (path.empty()) {
        // The last working files, written only when the preferences ask.
        if (!ReadSwitch(config, kPrefReloadOnStartup, kSaverDefaultReloadOnStartup)) {
            config->Write(kPrefLoadOnOpen, wxString());
            return false;
        }
        folder = WithSeparator(ReadText(config, kPrefSessionsPath, SaverDefaultSessionsPath()));
        const wxString previous = ReadText(config, kPrefLoadOnOpen, SaverDefaultLoadOnOpen());
        // Only a session file this program named itself is replaced; any
        // other file a setting points at is left alone.
        if (IsRegularFile(previous) &&
            IsGeneratedSessionName(Bytes(previous), Bytes(folder), "reopen", "ose")) {
            target = previous;
        } else {
            bool ok = false;
            {
                wxLogNull quiet;
                ok = !folder.empty() &&
                     (wxDirExists(folder) || wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL));
            }
            if (!ok) {
                ReportLastFilesNotSaved(folder);
                return false;
            }
            target = FromBytes(
                ProfileSessionFileName(Bytes(folder), "ose", "reopen", Bytes(ConfigStorePath())));
        }
    }

    std::vector<OrvikSessionDocument> documents;
    wxDocManager* manager = GetDocumentManager();
    for (wxDocument* doc : manager->GetDocumentsVector()) {
        auto* view = wxDynamicCast(doc->GetFirstView(), OrvikTextEditView);
        OrvikSessionDocument entry;
        entry.path = Bytes(doc->GetFilename());
        if (view && view->GetChildFrame()) {
            const wxSize size = view->GetChildFrame()->GetRestoredSize();
            const wxPoint position = view->GetChildFrame()->GetRestoredPosition();
            entry.w = size.x;
            entry.h = size.y;
            entry.x = position.x;
            entry.y = position.y;
        }
        if (view && view->GetEditor())
            entry.pos = view->GetEditor()->GetCurrentPos();
        // A document chosen to come forward is the current one, also when
        // the close came before the idle time that brings it.
        entry.selected = m_bring_forward.empty() ? doc == manager->GetCurrentDocument()
                                                 : doc->GetFilename() == m_bring_forward;
        documents.push_back(entry);
    }
    // Documents that have not opened yet (of the start, or handed over) are
    // the user's too.
    for (const OrvikQueuedOpen& queued : m_open_queue) {
        const std::string path = Bytes(queued.path);
        if (IsSessionPath(queued.path) ||
            std::any_of(documents.begin(), documents.end(),
                        [&path](const OrvikSessionDocument& d) { return d.path == path; }))
            continue;
        OrvikSessionDocument entry;
        entry.path = path;
        entry.pos = queued.pos;
        entry.w = queued.w;
        entry.h = queued.h;
        entry.x = queued.x;
        entry.y = queued.y;
        // A file handed over last is the one the user asked to see.
        if (queued.bring_forward) {
            for (OrvikSessionDocument& other : documents)
                other.selected = false;
            entry.selected = true;
        }
        const auto next = std::find_if(
            documents.begin(), documents.end(), [&queued](const OrvikSessionDocument& d) {
                return !queued.before.empty() && d.path == Bytes(queued.before);
            });
        documents.insert(next, entry);
    }
    std::vector<std::string> tabs;
    for (const wxString& tab : m_file_notebook->GetTabPaths())
        tabs.push_back(Bytes(tab));
    OrvikIniFile session = BuildSession(documents, tabs, FileExists);

    std::string reason;
    const bool saved = !target.empty() && session.SaveAs(Bytes(target), &reason);
    if (error)
        *error = wxString::FromUTF8(reason);
    // The next start reopens what the last successful save wrote: a failed
    // one leaves the setting, and the file it names, as they were.
    if (path.empty()) {
        if (saved)
            config->Write(kPrefLoadOnOpen, target);
        else
            ReportLastFilesNotSaved(folder, wxString::FromUTF8(reason));
    }
    return saved;
}

std::vector<OrvikQueuedOpen> OrvikFrame::PrepareSession(const wxString& path)
{
    wxString file = path;
    // Only an empty path falls back to the last working files; a session
    // named explicitly that is gone is simply not loaded.
    if (file.empty())
        file = ReadText(wxConfigBase::Get(), kPrefLoadOnOpen, LoaderDefaultLoadOnOpen());
    if (!IsRegularFile(file))
        return {};
    OrvikIniFile session;
    if (!session.Load(Bytes(file)))
        return {};
    const OrvikSessionPlan plan = ReadSession(session, FileExists);

    // The saved tab order, before any document opens, only on an empty bar.
    if (plan.has_tab_order && m_file_notebook->GetPageCount() == 0) {
        for (const std::string& tab : plan.tab_order) {
            const wxString name = FromBytes(tab);
            m_file_notebook->RemoveTab(name);
            m_file_notebook->AddTab(name, false);
        }
    }
    std::vector<OrvikQueuedOpen> opens;
    for (const OrvikSessionDocument& entry : plan.documents) {
        OrvikQueuedOpen open;
        open.path = FromBytes(entry.path);
        open.bring_forward = entry.selected;
        open.has_place = true;
        open.pos = entry.pos;
        open.x = entry.x;
        open.y = entry.y;
        open.w = entry.w;
        open.h = entry.h;
        opens.push_back(open);
    }
    return opens;
}

wxDocument* OrvikFrame::OpenPlaced(const OrvikQueuedOpen& entry)
{
    wxDocManager* manager = GetDocumentManager();
    const wxDocVector before = manager->GetDocumentsVector();
    wxDocument* doc = manager->CreateDocument(entry.path, wxDOC_SILENT);
    // wx may hand back an open document; only a new one takes the
    // session's place and caret.
    const bool created = doc && std::find(before.begin(), before.end(), doc) == before.end();
    if (!created)
        return nullptr;
    if (!entry.has_place)
        return doc;
    auto* view = wxDynamicCast(doc->GetFirstView(), OrvikTextEditView);
    if (view && view->GetChildFrame()) {
        // A size of nothing, or less, is no size to give a window.
        if (entry.w > 0 && entry.h > 0)
            view->GetChildFrame()->SetSize(-1, -1, entry.w, entry.h, wxSIZE_USE_EXISTING);
        view->GetChildFrame()->SetSize(entry.x, entry.y, -1, -1, wxSIZE_USE_EXISTING);
    }
    if (OrvikTextEditCtrl* editor = view ? view->GetEditor() : nullptr) {
        editor->RevealLine(editor->LineFromPosition(entry.pos));
        editor->GotoPos(entry.pos);
    }
    return doc;
}

void OrvikFrame::LoadSession(const wxString& path)
{
    const bool empty_bar = m_file_notebook->GetPageCount() == 0;
    const std::vector<OrvikQueuedOpen> opens = PrepareSession(path);
    std::vector<wxString> placeholder_tabs;
    if (empty_bar)
        for (const wxString& tab : m_file_notebook->GetTabPaths())
            placeholder_tabs.push_back(tab);
    wxDocument* selected = nullptr;
    for (const OrvikQueuedOpen& entry : opens) {
        wxDocument* doc = OpenPlaced(entry);
        if (doc && entry.bring_forward)
            selected = doc;
    }
    // Tabs whose documents did not open go again.
    const wxDocVector open = GetDocumentManager()->GetDocumentsVector();
    for (const wxString& tab : placeholder_tabs) {
        const bool has_document = std::any_of(
            open.begin(), open.end(), [&tab](wxDocument* d) { return d->GetFilename() == tab; });
        if (!has_document)
            m_file_notebook->RemoveTab(tab);
    }
    if (selected) {
        if (auto* view = wxDynamicCast(selected->GetFirstView(), OrvikTextEditView))
            if (view->GetChildFrame()) {
                view->GetChildFrame()->Activate();
                view->GetChildFrame()->SetFocus();
                // GTK reports the activation later; the document manager
                // must know the current view now.
                view->Activate(true);
            }
    }
    FocusCurrentEditor();
    if (selected)
        BringForwardWhenIdle(selected->GetFilename());
}

void OrvikFrame::OpenAtStart(std::vector<OrvikQueuedOpen> opens)
{
    // The current one: the last that comes forward.
    const auto current = std::find_if(opens.rbegin(), opens.rend(),
                                      [](const OrvikQueuedOpen& e) { return e.bring_forward; });
    // Every tab in its place now, in the order the documents will have; a
    // session's saved order stands before them.
    for (const OrvikQueuedOpen& entry : opens)
        if (m_file_notebook->FindTab(entry.path) < 0)
            m_file_notebook->AddTab(entry.path, false);
    // The current document opens at once, before the window's first paint;
    // the others open behind it from the event loop, in their order, so the
    // window shows and answers while they come.
    wxDocument* first = nullptr;
    if (current != opens.rend()) {
        first = OpenPlaced(*current);
        if (!first)
            m_file_notebook->RemoveTab(current->path);
    }
    if (first) {
        if (auto* view = wxDynamicCast(first->GetFirstView(), OrvikTextEditView))
            if (view->GetChildFrame()) {
                view->GetChildFrame()->Activate();
                view->Activate(true);
            }
        BringForwardWhenIdle(first->GetFilename());
    }
    const std::size_t current_index =
        current == opens.rend() ? opens.size() : opens.size() - 1 - (current - opens.rbegin());
    for (std::size_t i = 0; i < opens.size(); ++i) {
        if (i == current_index)
            continue;
        OrvikQueuedOpen entry = opens[i];
        entry.bring_forward = false;
        if (first && i < current_index)
            entry.before = first->GetFilename();
        m_open_queue.push_back(entry);
    }
    FocusCurrentEditor();
}

void OrvikFrame::OnInternalIdle()
{
    // On GTK the newest child frame is brought to the top in the frame's
    // idle time, after anything queued now: the chosen document comes after
    // that.
    // A document frame just made has its menu bar put in place in this idle
    // time but shown only in the next, and a hidden menu bar's shortcuts do
    // nothing: keys already waiting come before that next idle time (a
    // Ctrl+S typed while a busy machine opens the file was lost). It shows
    // now.
    const bool child_inserted = m_justInserted;
    wxDocMDIParentFrame::OnInternalIdle();
    if (child_inserted)
        wxDocMDIParentFrame::OnInternalIdle();
    if (m_bring_forward.empty())
        return;
    const wxString chosen = std::exchange(m_bring_forward, wxString());
    ActivateDocument(chosen);
    FocusCurrentEditor();
}

void OrvikFrame::OnLoadSession(wxCommandEvent&)
{
    if (!QueryCloseAll())
        return;
    // A session may have been saved under another name.
    wxFileDialog dialog(this, "Select Session File", SessionsFolderForCommands(), wxString(),
                        wxString(kSessionWildcard) + "|All files (*)|*",
                        wxFD_OPEN | wxFD_CHANGE_DIR);
    if (dialog.ShowModal() == wxID_OK)
        LoadSession(dialog.GetPath());
}

void OrvikFrame::OnSaveSession(wxCommandEvent&)
{
    const wxString app_folder = AppDataFolder();
    if (!app_folder.empty()) {
        EnsurePrivateFolder(JoinPath(app_folder, "Orvik Lum"));
        EnsurePrivateFolder(JoinPath(JoinPath(app_folder, "Orvik Lum"), "sessions"));
    }
    wxFileDialog dialog(this, "Save Session File", SessionsFolderForCommands(), wxString(),
                        kSessionWildcard, wxFD_SAVE | wxFD_CHANGE_DIR);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString chosen = FromBytes(WithSessionExtension(Bytes(dialog.GetPath())));
    if (wxFileName::FileExists(chosen) &&
        OrvikMessageBox(
            wxString::Format("File '%s' already exists.\nDo you want to replace it?", chosen),
            "Save File As", wxYES_NO | wxICON_EXCLAMATION) != wxYES)
        return;
    wxString error;
    if (!SaveSession(chosen, &error))
        OrvikMessageBox("An error occurred saving file \"" + chosen + "\".\n\n" + error,
                        "Orvik Lum", wxOK | wxICON_ERROR);
}

// --- Tabs --------------------------------------------------------------------

void OrvikFrame::OnTabSelected(wxNotebookEvent& event)
{
    const wxString path = m_file_notebook->GetTabPath(event.GetSelection());
    if (!path.empty())
        ActivateDocument(path);
}

void OrvikFrame::ActivateDocument(const wxString& path)
{
    wxDocManager* manager = GetDocumentManager();
    wxDocument* current = manager->GetCurrentDocument();
    if (current && current->GetFilename() == path)
        return;
    for (wxDocument* doc : manager->GetDocumentsVector()) {
        auto* view = wxDynamicCast(doc->GetFirstView(), OrvikTextEditView);
        if (!view || doc->GetFilename() != path)
            continue;
        if (view->GetChildFrame() && view->GetEditor()) {
            if (view->GetChildFrame()->IsIconized())
                view->GetChildFrame()->Iconize(false);
            view->GetChildFrame()->Activate();
            view->GetChildFrame()->SetFocus();
            view->Activate(true);
            view->GetEditor()->SetFocus();
        }
        return;
    }
}

void OrvikFrame::SelectAdjacentDocument(int step)
{
    const int count = static_cast<int>(m_file_notebook->GetPageCount());
    if (count == 0)
        return;
    const int current = std::max(0, m_file_notebook->GetSelection());
    const int wanted = ((current + step) % count + count) % count;
    if (wanted != current)
        m_file_notebook->SetSelection(wanted, false);
}

void OrvikFrame::OnUpdateTabs(wxUpdateUIEvent& event)
{
    wxDocManager* manager = GetDocumentManager();
    wxDocument* current = manager->GetCurrentDocument();
    for (wxDocument* doc : manager->GetDocumentsVector()) {
        const int tab = m_file_notebook->FindTab(doc->GetFilename());
        if (tab < 0)
            continue;
        if (doc == current)
            m_file_notebook->SelectTab(tab, doc->IsModified());
        else
            m_file_notebook->RelabelTab(tab, doc->IsModified());
    }
    event.Skip();
}

#include "app/app.h"

#include "app/drop_targets.h"
#include "app/frame.h"
#include "app/frame_layout.h"
#include "app/menus.h"
#include "app/single_instance.h"
#include "app/termination_signals.h"
#include "common/command_ids.h"
#include "common/session_file.h"
#include "common/window_placement.h"
#include "compiler/compile.h"
#include "designplate/design_plate.h"
#include "editor/child_frame.h"
#include "editor/doc_manager.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_document.h"
#include "editor/text_edit_view.h"
#include "platform/config_store.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/window.h"

#include "prefs/preference_keys.h"
#include "resources/resources.h"
#include <wx/evtloop.h>

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cerrno>
#include <utility>

namespace {

OrvikFrame* g_main_frame = nullptr;
OrvikDocManager* g_doc_manager = nullptr;
OrvikApp* g_app = nullptr;

} // namespace

OrvikFrame* GetMainFrame()
{
    return g_main_frame;
}

void ClearMainFrame()
{
    g_main_frame = nullptr;
    if (g_doc_manager)
        g_doc_manager->SetHost(nullptr);
}

OrvikDocManager* GetDocManager()
{
    return g_doc_manager;
}

OrvikApp* GetAppObject()
{
    return g_app;
}

OrvikApp::OrvikApp() : m_signal_close_timer(this)
{
    Bind(wxEVT_TIMER, &OrvikApp::OnSignalCloseStep, this, m_signal_close_timer.GetId());
}

OrvikApp::~OrvikApp() = default;

wxArrayString OrvikApp::GetCommandLineFiles() const
{
    wxArrayString files;
    for (int i = 1; i < argc; ++i)
        if (!argv[i].empty())
            files.push_back(NormalisePath(argv[i]));
    return files;
}

bool OrvikApp::OnInit()
{
    // A second start that handed its files over has done its work: it ends
    // without a loop, and successfully.
    return StartUp(GetCommandLineFiles()) || m_handed_over;
}

int OrvikApp::OnRun()
{
    return m_frame ? wxApp::OnRun() : 0;
}

int OrvikApp::OnExit()
{
    const int signal = m_ending_signal;
    ShutDown();
    const int result = wxApp::OnExit();
    // Whoever waits for the program sees that the signal ended it, now that
    // it has closed in good order.
    if (signal != 0)
        OrvikTerminationSignals::EndBySignal(signal);
    return result;
}

bool OrvikApp::StartUp(const wxArrayString& files)
{
    SetAppName("orvik-lum");
    SetAppDisplayName("Orvik Lum");
    SetVendorName("Tamsel");

    // One instance per user: a second start hands its files over and ends.
    // An instance that ended while this one tried leaves its place to it.
    m_handed_over = false;
    const std::string lock_path = InstanceLockPath();
    while (!m_lock.Take(lock_path)) {
        // A lock that cannot be had at all keeps nobody out.
        if (errno != EWOULDBLOCK)
            break;
        if (files.empty()) {
            m_handed_over = true;
            return false;
        }
        const OrvikHandOverResult result = HandOverToRunningInstance(files, lock_path);
        if (result == OrvikHandOverResult::NoInstance)
            continue;
        m_handed_over = result == OrvikHandOverResult::Handed;
        if (!m_handed_over)
            ReportHandOverFailed();
        return false;
    }
    // Listening from the start: a file handed over while this instance
    // starts waits in the socket's queue and opens once the window is up.
    m_server = std::make_unique<OrvikDDEServer>([] { return GetMainFrame(); });
    wxString server_error;
    if (!StartIpcServer(*m_server, &server_error)) {
        m_server.reset();
        // Nobody can hand anything over: a second start need not wait.
        m_lock.MarkServing();
    }

    m_settings_warnings.clear();
    CreateConfigStore(DefaultSettingsFile(), &m_settings_warnings);
    wxConfigBase& config = *wxConfigBase::Get();
    const OrvikFrameGeometry geometry = ReadFrameGeometry(config);
    const bool check_default_editor =
        ReadSwitch(&config, kPrefCheckIfDefaultEditor, kStartupDefaultCheckIfDefaultEditor);

    g_app = this;
    g_doc_manager = new OrvikDocManager(0, true);
    const struct {
        const char* description;
        const char* filter;
        const char* extension;
    } templates[] = {
        {"NSI Files", "*.nsi", "nsi"},
        {"NSH Files", "*.nsh", "nsh"},
        {"All Files", "*", "*"},
    };
    for (const auto& t : templates)
        new wxDocTemplate(g_doc_manager, t.description, t.filter, wxString(), t.extension,
                          "NSIS Doc", "NSIS View", CLASSINFO(OrvikTextEditDocument),
                          CLASSINFO(OrvikTextEditView), wxTEMPLATE_VISIBLE);

    long style = wxDEFAULT_FRAME_STYLE | wxNO_FULL_REPAINT_ON_RESIZE;
    if (ReadSwitch(&config, kPrefOpenMaximized, kStartupDefaultOpenMaximized))
        style |= wxMAXIMIZE;
    // A stored geometry from another screen set-up, or from a transient
    // size, must not bring the window back tiny or out of sight.
    const wxRect placed =
        FitToVisibleScreen(wxRect(geometry.x, geometry.y, geometry.w, geometry.h), kMinFrameSize);
    m_frame = new OrvikFrame(g_doc_manager, nullptr, _("Orvik Lum"), placed.GetPosition(),
                             placed.GetSize(), style);
    m_frame->SetSizeHints(kMinFrameSize);
    g_main_frame = m_frame;
    g_doc_manager->SetHost(m_frame);

    m_ending_signal = 0;
    m_termination_signals = std::make_unique<OrvikTerminationSignals>(
        [this](int signal) { OnTerminationSignal(signal); });
    if (config.ReadLong("/MainFrame/Minimized", 0) != 0)
        m_frame->Iconize(true);
    else if (config.ReadLong("/MainFrame/Maximized", 0) != 0)
        m_frame->Maximize(true);

    m_frame->SetMenuBar(CreateMainMenuBar(this));
    config.SetPath("/FileHistory");
    g_doc_manager->FileHistoryLoad(config);
    m_frame->SetDropTarget(new OrvikFrameDropTarget(m_frame));
    SetTopWindow(m_frame);

    if (!server_error.empty())
        OrvikMessageBox(server_error, "Orvik Lum", wxOK | wxICON_EXCLAMATION);

    // The window first: the documents open after it shows.
    PrepareFirstShow(m_frame);
    m_frame->Show();

    // Sessions named on the command line are loaded in place of the last
    // working files; every other file opens as a document, the last one
    // ending current.
    std::vector<OrvikQueuedOpen> opens;
    wxArrayString documents;
    bool session_named = false;
    // A FIFO, a device, a folder or a missing file is said once the window
    // shows, all in one message.
    wxArrayString unopened;
    for (const wxString& file : files) {
        if (!CanOpenAsDocument(file)) {
            unopened.push_back(file);
        } else if (IsSessionPath(file)) {
            session_named = true;
            for (OrvikQueuedOpen& open : m_frame->PrepareSession(file))
                opens.push_back(open);
        } else {
            documents.push_back(file);
        }
    }
    if (!session_named)
        opens = m_frame->PrepareSession(wxString());
    for (const wxString& document : documents) {
        OrvikQueuedOpen open;
        open.path = document;
        opens.push_back(open);
    }
    m_frame->OpenAtStart(std::move(opens));
    m_frame->FocusCurrentEditor();
    ShowOpenErrors(unopened);

    OrvikDesignPlate* plate = m_frame->GetDesignPlate();
    plate->SetUpdatesSuspended(false);
    plate->UpdateSectionView(m_frame->GetCurrentEditor(), true);

    // What the first paint does without waits for the first idle time: the
    // icons, decoded from their images in every size, the API file, and the
    // check, which asks desktop tools that take their time (makensis,
    // xdg-mime) and whose question belongs over a window already painted.
    m_check_default_editor = check_default_editor;
    m_first_idle_pending = true;
    Bind(wxEVT_IDLE, &OrvikApp::OnFirstIdle, this);
    // The event loop that serves the hand-overs runs from here on.
    m_lock.MarkServing();
    return true;
}

bool OrvikApp::StartUpFinished() const
{
    const OrvikFrame* frame = GetMainFrame();
    return !m_first_idle_pending && !(frame && frame->HasQueuedOpens());
}

void OrvikApp::OnFirstIdle(wxIdleEvent& event)
{

    event.Skip();
    Unbind(wxEVT_IDLE, &OrvikApp::OnFirstIdle, this);
    CallAfter([this, generation = m_generation] {
        if (generation != m_generation || !m_first_idle_pending)
            return;
        m_first_idle_pending = false;
        OrvikFrame* frame = GetMainFrame();
        if (!frame)
            return;
        frame->SetIcons(ProgramIcons());
        // Over the main window, now that it is up: a box shown before it
        // could hide behind it, and the program would seem not to react.
        if (!m_settings_warnings.empty()) {
            wxString text;
            for (const wxString& warning : std::exchange(m_settings_warnings, wxArrayString()))
                text << (text.empty() ? "" : "\n\n") << warning;
            OrvikMessageBox(text, "Orvik Lum", wxOK | wxICON_WARNING, frame);
            // The program may have been ended while the box was up.
            if (generation != m_generation || GetMainFrame() != frame)
                return;
        }
        // The API file fills the functions list and gives the editors their
        // command words; editors of documents opened at start take them now.
        frame->LoadApiFile();
        for (wxDocument* doc : g_doc_manager->GetDocumentsVector())
            if (auto* view = wxDynamicCast(doc->GetFirstView(), OrvikTextEditView))
                if (view->GetEditor())
                    view->GetEditor()->ApplyPreferences();
        if (m_check_default_editor)
            frame->CheckNsisAndDefaultEditor();
    });
}

void OrvikApp::OnTerminationSignal(int signal)
{
    if (!GetMainFrame())
        OrvikTerminationSignals::EndBySignal(signal);
    m_ending_signal = signal;
    m_stop_requested = false;
    CloseModalWindows();
    // Each step waits for the event loop to come back from the windows just
    // closed, and for the compile to end.
    m_signal_close_timer.Start(50);
}

void OrvikApp::OnSignalCloseStep(wxTimerEvent&)
{
    OrvikFrame* frame = GetMainFrame();
    if (!frame || m_ending_signal == 0) {
        m_signal_close_timer.Stop();
        return;
    }
    // A window closed may have been answered with the next one.
    const wxEventLoopBase* main_loop = GetMainLoop();
    if (CloseModalWindows() || (main_loop && wxEventLoopBase::GetActive() != main_loop))
        return;
    // An export on its way stops first and removes what it wrote; the
    // close waits until it is off the stack.
    if (OrvikTextEditView::IsExporting()) {
        OrvikTextEditView::StopExport();
        return;
    }
    // Stopped the way the Stop command stops it: the compiler runs in a
    // process group of its own, and the close waits for it.
    if (frame->GetCompile()->IsBusy()) {
        if (!m_stop_requested) {
            m_stop_requested = true;
            wxCommandEvent stop(wxEVT_MENU, ID_STOP_COMPILE);
            frame->ProcessWindowEvent(stop);
        }
        return;
    }
    m_signal_close_timer.Stop();
    if (!frame->Close()) {
        // The user kept the program open: a later signal asks again.
        m_ending_signal = 0;
        if (m_termination_signals)
            m_termination_signals->Rearm();
    }
}

void OrvikApp::ShutDown()
{
    m_signal_close_timer.Stop();
    m_termination_signals.reset();
    // A start-up check still waiting belongs to this run only.
    ++m_generation;
    m_first_idle_pending = false;
    Unbind(wxEVT_IDLE, &OrvikApp::OnFirstIdle, this);
    m_server.reset();
    wxConfigBase* config = wxConfigBase::Get(false);
    if (g_doc_manager) {
        if (config) {
            config->SetPath("/FileHistory");
            g_doc_manager->AddWaitingFilesToHistory();
            g_doc_manager->FileHistorySave(*config);
        }
        delete g_doc_manager;
        g_doc_manager = nullptr;
    }
    delete wxConfigBase::Set(nullptr);
    m_frame = nullptr;
    m_icons = wxIconBundle();
    m_lock.Release();
    g_app = nullptr;
}

const wxIconBundle& OrvikApp::ProgramIcons()
{
    if (m_icons.IsEmpty())
        m_icons = LoadProgramIcons();
    return m_icons;
}

namespace {

// +1 for the keys that go to the next document, -1 for the previous one, 0
// for any other.
int DocumentStepOfKey(const wxKeyEvent& key)
{
    const int modifiers = key.GetModifiers();
    switch (key.GetKeyCode()) {
    case WXK_TAB:
        return modifiers == wxMOD_CONTROL ? 1 : modifiers == (wxMOD_CONTROL | wxMOD_SHIFT) ? -1 : 0;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        return modifiers == wxMOD_CONTROL ? 1 : 0;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        return modifiers == wxMOD_CONTROL ? -1 : 0;
    default:
        return 0;
    }
}

} // namespace

int OrvikApp::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN) {
        if (OrvikFrame* frame = GetMainFrame())
            frame->CancelCallTipIfActive();
    } else if (type == wxEVT_CHAR_HOOK) {
        // GTK turns F1 into no help event: the focused window gets one here,
        // and it travels up to the window that offers help.
        const auto& key = static_cast<const wxKeyEvent&>(event);
        wxWindow* target = wxWindow::FindFocus();
        // Ctrl+Tab and Ctrl+PgDn go to the next document in tab order,
        // Ctrl+Shift+Tab and Ctrl+PgUp to the previous one, wherever the
        // keyboard is in the main window.
        if (const int step = DocumentStepOfKey(key); step != 0) {
            OrvikFrame* frame = GetMainFrame();
            if (frame && target && wxGetTopLevelParent(target) == frame) {
                frame->SelectAdjacentDocument(step);
                return Event_Processed;
            }
        }
        if (key.GetKeyCode() == WXK_F1 && !key.HasAnyModifiers() && target) {
            wxHelpEvent help(wxEVT_HELP, target->GetId(), wxDefaultPosition,
                             wxHelpEvent::Origin_Keyboard);
            help.SetEventObject(target);
            target->HandleWindowEvent(help);
            return Event_Processed;
        }
    }
    return Event_Skip;
}

OrvikChildFrame* OrvikApp::CreateChildFrame(wxDocument* doc, wxView* view, long extra_style)
{
    wxString title = "Orvik Child Frame";
    if (doc)
        title = doc->GetUserReadableName();
    auto* frame = new OrvikChildFrame(doc, view, GetMainFrame(), wxID_ANY, title, wxDefaultPosition,
                                      wxDefaultSize, extra_style | wxDEFAULT_FRAME_STYLE, "frame");
    frame->SetIcons(ProgramIcons());
    // One opened behind the current document makes its menus once it is
    // looked at: for a start with many files, making them all would cost
    // as much as opening the files.
    const OrvikFrame* main_frame = GetMainFrame();
    if (main_frame && main_frame->OpensInBackground())
        frame->MakeMenuBarWhenActive([frame] { frame->SetMenuBar(CreateChildMenuBar(frame)); });
    else
        frame->SetMenuBar(CreateChildMenuBar(frame));
    frame->GetEditor()->SetDropTarget(new OrvikEditorDropTarget(frame->GetEditor()));
    return frame;
}

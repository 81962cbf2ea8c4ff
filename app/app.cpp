#include "app/app.h"

#include "app/drop_targets.h"
#include "app/frame.h"
#include "app/frame_layout.h"
#include "app/menus.h"
#include "app/single_instance.h"
#include "app/termination_signals.h"
#include "common/command_ids.h"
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
#include "prefs/preference_keys.h"
#include "resources/resources.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/snglinst.h>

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
}

OrvikDocManager* GetDocManager()
{
    return g_doc_manager;
}

OrvikApp* GetAppObject()
{
    return g_app;
}

OrvikApp::OrvikApp() = default;

OrvikApp::~OrvikApp() = default;

wxString OrvikApp::GetCommandLineFile() const
{
    if (argc < 2)
        return wxString();
    return NormalisePath(argv[1]);
}

bool OrvikApp::OnInit()
{
    return StartUp();
}

int OrvikApp::OnExit()
{
    ShutDown();
    return wxApp::OnExit();
}

bool OrvikApp::StartUp()
{
    SetAppName("orvik-lum");
    SetAppDisplayName("Orvik Lum");
    SetVendorName("Tamsel");

    // One instance per user: a second start hands its file over and ends.
    m_checker = std::make_unique<wxSingleInstanceChecker>();
    {
        wxLogNull quiet;
        m_checker->Create("OrvikVersion2", RuntimeFolder());
    }
    if (m_checker->IsAnotherRunning()) {
        if (argc >= 2)
            NotifyRunningInstance(GetCommandLineFile());
        return false;
    }

    CreateConfigStore(DefaultSettingsFile());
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
    m_frame =
        new OrvikFrame(g_doc_manager, nullptr, _("Orvik Lum"), wxPoint(geometry.x, geometry.y),
                       wxSize(geometry.w, geometry.h), style);
    g_main_frame = m_frame;

    // Ended from outside, the program first stops its compile the way the
    // Stop command does: the compiler runs in a process group of its own and
    // would otherwise be left running.
    m_termination_signals = std::make_unique<OrvikTerminationSignals>([](int signal) {
        if (OrvikFrame* frame = GetMainFrame()) {
            wxCommandEvent stop(wxEVT_MENU, ID_STOP_COMPILE);
            frame->ProcessWindowEvent(stop);
        }
        OrvikTerminationSignals::EndBySignal(signal);
    });

    m_frame->SetIcons(LoadProgramIcons());
    if (config.ReadLong("/MainFrame/Minimized", 0) != 0)
        m_frame->Iconize(true);
    else if (config.ReadLong("/MainFrame/Maximized", 0) != 0)
        m_frame->Maximize(true);

    m_frame->SetMenuBar(CreateMainMenuBar(this));
    config.SetPath("/FileHistory");
    g_doc_manager->FileHistoryLoad(config);
    m_frame->SetDropTarget(new OrvikFrameDropTarget(m_frame));
    SetTopWindow(m_frame);

    m_server = std::make_unique<OrvikDDEServer>([] { return GetMainFrame(); });
    wxString server_error;
    if (!StartIpcServer(*m_server, &server_error)) {
        m_server.reset();
        OrvikMessageBox(server_error, "Orvik Lum", wxOK | wxICON_EXCLAMATION);
    }

    const wxString file = GetCommandLineFile();
    const bool exists = !file.empty() && wxFileName::FileExists(file);
    const bool is_session = exists && wxFileName(file).GetExt().Lower() == "ose";
    m_frame->LoadSession(is_session ? file : wxString());
    if (exists && !is_session)
        g_doc_manager->CreateDocument(file, wxDOC_SILENT);
    else
        m_frame->FocusCurrentEditor();

    m_frame->Show();
    m_frame->FocusCurrentEditor();

    OrvikDesignPlate* plate = m_frame->GetDesignPlate();
    plate->SetUpdatesSuspended(false);
    plate->UpdateSectionView(m_frame->GetCurrentEditor(), true);

    if (check_default_editor)
        m_frame->CheckNsisAndDefaultEditor();
    return true;
}

void OrvikApp::ShutDown()
{
    m_termination_signals.reset();
    m_server.reset();
    wxConfigBase* config = wxConfigBase::Get(false);
    if (g_doc_manager) {
        if (config) {
            config->SetPath("/FileHistory");
            g_doc_manager->FileHistorySave(*config);
        }
        delete g_doc_manager;
        g_doc_manager = nullptr;
    }
    delete wxConfigBase::Set(nullptr);
    m_frame = nullptr;
    m_checker.reset();
    g_app = nullptr;
}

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
    frame->SetIcons(LoadProgramIcons());
    frame->SetMenuBar(CreateChildMenuBar(frame));
    frame->GetEditor()->SetDropTarget(new OrvikEditorDropTarget(frame->GetEditor()));
    return frame;
}

// The application object and the global accessors the rest of the program
// reaches the main frame and the document manager through.
#pragma once

#include <wx/app.h>

#include <memory>

class wxDocManager;
class wxDocument;
class wxMenu;
class wxSingleInstanceChecker;
class wxView;
class OrvikChildFrame;
class OrvikDocManager;
class OrvikFrame;
class OrvikDDEServer;
class OrvikTerminationSignals;

class OrvikApp : public wxApp {
public:
    OrvikApp();
    ~OrvikApp() override;

    bool OnInit() override;
    int OnExit() override;

    // The work of OnInit and OnExit, callable on their own so tests can start
    // and end the program inside one process.
    bool StartUp();
    void ShutDown();
    int FilterEvent(wxEvent& event) override;

    // The child frame of a newly created view.
    OrvikChildFrame* CreateChildFrame(wxDocument* doc, wxView* view, long extra_style);

    // argv[1], or "" without arguments; made absolute, since it may be handed
    // to another instance running in another folder.
    wxString GetCommandLineFile() const;

    wxMenu* GetRecentFilesMenu() const { return m_recent_files_menu; }
    void SetRecentFilesMenu(wxMenu* menu) { m_recent_files_menu = menu; }

private:
    wxMenu* m_recent_files_menu = nullptr; // owned by the main menu bar
    std::unique_ptr<wxSingleInstanceChecker> m_checker;
    std::unique_ptr<OrvikDDEServer> m_server;
    std::unique_ptr<OrvikTerminationSignals> m_termination_signals;
    OrvikFrame* m_frame = nullptr;
};

// The main frame; null until its constructor has returned and again once it
// is being destroyed.
OrvikFrame* GetMainFrame();
// Called by the frame itself as it goes away.
void ClearMainFrame();
// The document manager; null before start-up made it and after exit freed it.
OrvikDocManager* GetDocManager();
OrvikApp* GetAppObject();

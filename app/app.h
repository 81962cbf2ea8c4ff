// The application object and the global accessors the rest of the program
// reaches the main frame and the document manager through.
#pragma once

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/iconbndl.h>
#include <wx/timer.h>

#include "platform/instance_lock.h"

#include <memory>

class wxDocManager;
class wxIdleEvent;
class wxDocument;
class wxMenu;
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
    int OnRun() override;
    int OnExit() override;

    // The work of OnInit and OnExit, callable on their own so tests can start
    // and end the program inside one process. The files are those of the
    // command line, absolute.
    bool StartUp(const wxArrayString& files = wxArrayString());
    void ShutDown();
    int FilterEvent(wxEvent& event) override;

    // The child frame of a newly created view.
    OrvikChildFrame* CreateChildFrame(wxDocument* doc, wxView* view, long extra_style);

    // The command line's files, in order, made absolute, since they may be
    // handed to another instance running in another folder.
    wxArrayString GetCommandLineFiles() const;
    // After a StartUp that found another instance: whether this start's
    // files reached it (true also when there were none to hand over).
    bool HandedOver() const { return m_handed_over; }
    // False while start-up work that waits for the first idle time (the
    // frame's icons, the check of the NSIS compiler and the default editor)
    // has not run, or documents of the start still wait to be opened.
    bool StartUpFinished() const;

    wxMenu* GetRecentFilesMenu() const { return m_recent_files_menu; }
    void SetRecentFilesMenu(wxMenu* menu) { m_recent_files_menu = menu; }

private:
    void OnFirstIdle(wxIdleEvent& event);
    // A signal asking the program to end (logout, a closed terminal,
    // Ctrl+C): it closes as File > Exit does, once the modal windows are
    // closed and the compile and an export on their way have stopped.
    void OnTerminationSignal(int signal);
    void OnSignalCloseStep(wxTimerEvent& event);
    // The program's icon in all its sizes, decoded once.
    const wxIconBundle& ProgramIcons();

    wxMenu* m_recent_files_menu = nullptr; // owned by the main menu bar
    OrvikInstanceLock m_lock;
    std::unique_ptr<OrvikDDEServer> m_server;
    std::unique_ptr<OrvikTerminationSignals> m_termination_signals;
    OrvikFrame* m_frame = nullptr;
    bool m_handed_over = false;
    bool m_first_idle_pending = false;
    bool m_check_default_editor = false;
    // What reading the settings file found, shown over the main window once
    // it is up.
    wxArrayString m_settings_warnings;
    wxIconBundle m_icons;
    // The signal the program is closing for; 0 when none.
    int m_ending_signal = 0;
    bool m_stop_requested = false;
    wxTimer m_signal_close_timer;
    // Counts the runs, so that work queued by one never reaches the next.
    unsigned m_generation = 0;
};

// The main frame; null until its constructor has returned and again once it
// is being destroyed.
OrvikFrame* GetMainFrame();
// Called by the frame itself as it goes away.
void ClearMainFrame();
// The document manager; null before start-up made it and after exit freed it.
OrvikDocManager* GetDocManager();
OrvikApp* GetAppObject();

// A compile of the current script: the compiler started in the script's
// folder with the user's settings, the script handed over on its input when
// they say so, the output shown in the Compile Plate as it comes, the
// installer that the output names, and the jump from an error line of the
// output to its place. The frame owns one and drives it from its menu.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class wxDocManager;
class wxThreadEvent;
class OrvikCompilePlate;
class OrvikOutputPathScanner;
class OrvikRedirect;
class OrvikRedirectEvent;
class OrvikStdinFeeder;

class OrvikCompile : public wxEvtHandler {
public:
    // `show_status` puts the outcome ("Stopped.", the installer written, a
    // failure) where the user reads it.
    OrvikCompile(OrvikCompilePlate* plate, wxDocManager* docs,
                 std::function<void(const wxString&)> show_status);
    ~OrvikCompile() override;
    OrvikCompile(const OrvikCompile&) = delete;
    OrvikCompile& operator=(const OrvikCompile&) = delete;

    // Compiles the current document, then runs the installer when `run`
    // and the compile succeeded. False when no compile started and nothing
    // will follow; a compiler that could not be started says so in the
    // plate.
    bool Start(bool run);
    // Asks the running compiler to end; the window does not wait for it.
    void Stop();
    // Stops a running compile as Stop does and waits until its process group
    // has ended: for a close that cannot be refused.
    void End();
    // Runs the installer the last compile wrote, with the run arguments.
    void RunInstaller();
    // Shows the place a line of the output names (the plate's double click).
    void GotoError(const wxString& command);
    // Shows the output that came since the last turn of the event loop.
    void FlushOutput();

    bool IsRunning() const { return m_running; }
    // True while a compile runs or its script is still being handed over;
    // the program cannot close then.
    bool IsBusy() const { return m_running || m_feeder != nullptr; }
    wxString GetOutput() const;
    const wxString& GetInstallerPath() const { return m_installer_path; }
    const wxString& GetLastScript() const { return m_last_script; }

private:
    void ReadOutputPath(int exit_code, int term_signal);
    void StopFeeder();
    void OnOutput(OrvikRedirectEvent& event);
    void OnDone(OrvikRedirectEvent& event);
    void OnError(OrvikRedirectEvent& event);
    void OnFeedLine(wxThreadEvent& event);
    void OnFeedDone(wxThreadEvent& event);

    OrvikCompilePlate* m_plate;
    wxDocManager* m_docs;
    std::function<void(const wxString&)> m_show_status;
    bool m_running = false;
    wxString m_last_script;
    wxString m_installer_path;
    bool m_run_after = false;
    // Set by Stop: the compile ends as the user asked, not by a fault.
    bool m_stop_requested = false;
    // Where and since when this compile may have written its installer.
    std::vector<wxString> m_compile_folders;
    std::int64_t m_compile_start = 0;
    // Where the compiler looks for included files besides its folder.
    std::vector<wxString> m_include_folders;
    std::unique_ptr<OrvikRedirect> m_redirect;
    // Set while the current compile's script is still being handed over.
    std::unique_ptr<OrvikStdinFeeder> m_feeder;
    // Reads the installer path as the output streams in.
    std::unique_ptr<OrvikOutputPathScanner> m_output_scanner;
    // Output not yet in the plate, and the redirector's ticket that holds
    // the next piece back until this one is shown: one plate update per
    // turn of the event loop, however small the pieces come.
    wxString m_output_backlog;
    std::shared_ptr<void> m_output_ticket;
};

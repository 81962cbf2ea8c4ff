// The console redirector: runs one console program at a time with its
// standard input, output and error on pipes of ours. A reader thread hands
// the output to an event handler as OrvikRedirectEvent events and writes
// the queued input, so the GUI thread never waits on the child.
#pragma once

#include "platform/child_process.h"
#include "platform/unique_fd.h"

#include <wx/event.h>
#include <wx/object.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class OrvikRedirectEvent : public wxEvent {
public:
    OrvikRedirectEvent(wxEventType type, int id, const wxString& text, int exit_code = -1,
                       int term_signal = 0);
    wxEvent* Clone() const override;

    const wxString& GetText() const { return m_text; }
    // Of a done event: the child's exit status, or -1 when it did not exit by
    // itself (stopped, killed by a signal, never started).
    int GetExitCode() const { return m_exit_code; }
    // Of a done event: the signal that ended the child; 0 when it exited by
    // itself or never started.
    int GetTermSignal() const { return m_term_signal; }

    // Released when the event and its copies are gone, that is once the
    // handler has taken the text; the reader then sends the next piece. A
    // handler that takes the ticket holds the next piece back until it drops
    // it.
    void SetTicket(std::shared_ptr<void> ticket) { m_ticket = std::move(ticket); }
    std::shared_ptr<void> TakeTicket() { return std::move(m_ticket); }

private:
    wxString m_text;
    int m_exit_code;
    int m_term_signal;
    std::shared_ptr<void> m_ticket;
};

// A piece of the child's output (standard output and error share a pipe).
wxDECLARE_EVENT(EVT_REDIRECT_STDOUT, OrvikRedirectEvent);
// Exactly one per Open, after everything else of that redirection.
wxDECLARE_EVENT(EVT_REDIRECT_DONE, OrvikRedirectEvent);
// An error of the redirection itself.
wxDECLARE_EVENT(EVT_REDIRECT_STDERR, OrvikRedirectEvent);

using OrvikRedirectEventFunction = void (wxEvtHandler::*)(OrvikRedirectEvent&);
#define OrvikRedirectEventHandler(func) wxEVENT_HANDLER_CAST(OrvikRedirectEventFunction, func)
#define EVT_ORVIK_REDIRECT(type, id, func)                                                         \
    wx__DECLARE_EVT1(type, id, OrvikRedirectEventHandler(func))

class OrvikRedirect : public wxObject {
public:
    // Events go to the handler (none are posted when it is null), which
    // must outlive the redirector.
    OrvikRedirect(int event_id, wxEvtHandler* handler);
    ~OrvikRedirect() override;
    OrvikRedirect(const OrvikRedirect&) = delete;
    OrvikRedirect& operator=(const OrvikRedirect&) = delete;

    // Ends any previous redirection, then starts argv[0] (an absolute path)
    // in the working folder. On failure the error text and the done event are
    // posted and false is returned.
    bool Open(const std::vector<std::string>& argv, const wxString& working_folder);
    // Asks the reader to stop a running child and returns at once: its
    // process group gets SIGTERM, then SIGKILL after a short grace; it is
    // reaped before its input is closed, so it never sees the end of a
    // half-written input. The done event follows as for a child that ended.
    void Stop();
    // Stops a running child as Stop does, waits for the reader and releases
    // everything.
    void Close();
    // Queues the bytes for the child's input; false when the input is closed.
    bool WriteStdin(std::string_view bytes);
    // The input is closed once the queued bytes are written.
    bool CloseStdin();
    // True from Open until the child has ended and its output is read.
    bool IsRunning() const;

private:
    enum class State { Idle, Running, Finished, Stopping };
    struct Channel;

    void ThreadProc();
    void OnStdOut(const wxString& text, std::shared_ptr<void> ticket);
    void OnStdErr(const wxString& text);
    void Post(wxEventType type, const wxString& text, int exit_code, int term_signal = 0,
              std::shared_ptr<void> ticket = nullptr);
    void Wake();

    int m_event_id;
    wxEvtHandler* m_handler;
    std::atomic<State> m_state{State::Idle};
    std::thread m_reader;
    OrvikChildProcess m_child;
    OrvikUniqueFd m_output; // read end: the child's output and error
    OrvikUniqueFd m_input;  // write end: the child's input; the reader's alone while it runs
    // The reader's wake-up; output events in flight keep it alive.
    std::shared_ptr<Channel> m_channel;

    // Shared with the reader.
    std::mutex m_lock;
    std::string m_write_queue;
    bool m_input_closing = false;
    bool m_input_gone = false;
    bool m_stop = false;
};

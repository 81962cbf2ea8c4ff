// The hand-over between two starts of the program: a second start passes
// the files named on its command line to the running instance and ends. The
// running instance listens on a Unix-domain socket in the per-user runtime
// folder and queues every path it receives to the main frame as an
// ID_OPEN_REQUEST command. Both sides speak the framework's IPC protocol
// (app/handover_protocol.h), but never wait: the running instance reads
// without blocking and drops a connection that stalls, and a second start
// gives up after a few seconds, so neither hangs on the other. The one
// exception: an instance that holds the instance lock and is still starting
// (platform/instance_lock.h) is waited for longer, since it takes the files
// as soon as its window is up.
#pragma once

#include "platform/local_socket.h"

#include <wx/arrstr.h>
#include <wx/dialog.h>

#include <functional>
#include <memory>

class wxEvtHandler;
class OrvikConnectionDlg;
class OrvikDDEConnection;

// Where received paths go: the main frame in the program; null while there
// is none, and then nothing is queued.
using OrvikOpenRequestTarget = std::function<wxEvtHandler*()>;

// How long a second start keeps trying while the first one is still
// starting up and not listening yet.
inline constexpr int kNotifyRetryMs = 5000;
// How long a second start waits for a running instance that listens to take
// its files; a stopped or hung instance does not answer.
inline constexpr int kHandOverTimeoutMs = 5000;
// How long the running instance keeps a connection that sends nothing.
inline constexpr int kConnectionIdleMs = 5000;
// How long a second start waits at most for an instance that is alive but
// still starting or busy (loading a large session on a busy machine).
inline constexpr int kStartingInstanceWaitMs = 120000;

class OrvikDDEServer {
public:
    // The program passes [] { return GetMainFrame(); }.
    explicit OrvikDDEServer(OrvikOpenRequestTarget target);
    // Closes every connection and removes the socket file.
    virtual ~OrvikDDEServer();
    OrvikDDEServer(const OrvikDDEServer&) = delete;
    OrvikDDEServer& operator=(const OrvikDDEServer&) = delete;

    // Listens on the socket path; connections are served from the event loop.
    bool Create(const wxString& service);

    // A connection for the topic, or null to refuse it.
    virtual OrvikDDEConnection* OnAcceptConnection(const wxString& topic);

    // Connections open now.
    size_t ConnectionCount() const;

private:
    struct Impl;
    OrvikOpenRequestTarget m_target;
    std::unique_ptr<Impl> m_impl;
};

// One server-side connection; it lives from the client's connect until its
// disconnect, normally the length of one poke.
class OrvikDDEConnection {
public:
    explicit OrvikDDEConnection(OrvikOpenRequestTarget target);
    virtual ~OrvikDDEConnection();
    OrvikDDEConnection(const OrvikDDEConnection&) = delete;
    OrvikDDEConnection& operator=(const OrvikDDEConnection&) = delete;

    // Data handed over; format is one of the framework's IPC formats.
    virtual bool OnPoke(const wxString& topic, const wxString& item, const void* data, size_t size,
                        int format);
    // Ends the connection from this side.
    void Disconnect();

private:
    friend class OrvikConnectionDlg;
    friend class OrvikDDEServer;

    OrvikOpenRequestTarget m_target;
    OrvikConnectionDlg* m_dialog = nullptr; // destroyed with the connection
    std::function<void()> m_end;            // set by the server while connected
};

// The window that stands for a connection while it lives. Never shown on
// this system: a shown 0 x 0 dialog would appear as a small stray window.
class OrvikConnectionDlg : public wxDialog {
public:
    explicit OrvikConnectionDlg(OrvikDDEConnection* connection);
    ~OrvikConnectionDlg() override;

private:
    friend class OrvikDDEConnection;

    OrvikDDEConnection* m_connection; // null once the connection has gone
};

// The socket path of the hand-over in the runtime folder; "" when there is
// no private runtime folder.
wxString IpcServiceName();

// Starts listening on IpcServiceName(). On failure returns false and, when
// asked, gives the text to show the user.
bool StartIpcServer(OrvikDDEServer& server, wxString* error = nullptr);

// The lock file that says an instance runs: in the runtime folder, else a
// hidden file in the home folder.
std::string InstanceLockPath();

enum class OrvikHandOverResult {
    Handed,     // the running instance has received every path
    NoInstance, // nobody holds the instance lock any more: this start may run
    Failed,     // an instance holds the lock but did not take the paths
};

// The hand-over without the message. With a lock path, an instance that
// holds the lock and is not stopped is waited for up to
// kStartingInstanceWaitMs, and a lock that nobody holds ends the attempt
// with NoInstance; without one, only the socket counts.
OrvikHandOverResult HandOverToRunningInstance(const wxArrayString& paths,
                                              const std::string& lock_path,
                                              int retry_ms = kNotifyRetryMs,
                                              int answer_ms = kHandOverTimeoutMs);

// Shows "Unable to notify Orvik of file to open.".
void ReportHandOverFailed();

// Hands the path (already absolute) to the running instance, trying for up
// to retry_ms while it is not yet listening and waiting at most
// answer_ms for it to take the path. Shows "Unable to notify Orvik of file
// to open." and returns false when no instance takes it.
bool NotifyRunningInstance(const wxString& path, int retry_ms = kNotifyRetryMs,
                           int answer_ms = kHandOverTimeoutMs);
// The same for several paths, handed over in one connection in their order;
// the message comes at most once, and true means every path was taken.
bool NotifyRunningInstance(const wxArrayString& paths, int retry_ms = kNotifyRetryMs,
                           int answer_ms = kHandOverTimeoutMs);

// True for what the running instance accepts from outside: an absolute path.
// One that names no file to open (missing, a folder, a FIFO, a device) is
// accepted too, so that the program says it could not be opened.
bool IsValidHandOverPath(const wxString& path);

// Queues an ID_OPEN_REQUEST command with a copy of the path to the target;
// it is handled later, from the event loop. A null target queues nothing.
// The program's own further files use this directly: connecting to its own
// server from the GUI thread would block.
void QueueOpenRequest(wxEvtHandler* target, const wxString& path);
// Hands an ID_OPEN_REQUEST command with the path to the target at once: what
// a hand-over has been answered for is the program's before anything else
// happens, even a close that the window manager delivers before the event
// queue's next turn. A null target takes nothing.
void SendOpenRequest(wxEvtHandler* target, const wxString& path);

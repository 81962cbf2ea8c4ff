// The hand-over between two starts of the program: a second start passes
// the file named on its command line to the running instance and ends. The
// running instance listens on a Unix-domain socket in the per-user runtime
// folder and queues every path it receives to the main frame as an
// ID_OPEN_REQUEST command.
#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/ipc.h>

#include <functional>

class wxEvtHandler;
class OrvikConnectionDlg;

// Where received paths go: the main frame in the program; null while there
// is none, and then nothing is queued.
using OrvikOpenRequestTarget = std::function<wxEvtHandler*()>;

// How long a second start keeps trying while the first one is still
// starting up and not listening yet.
inline constexpr int kNotifyRetryMs = 5000;

class OrvikDDEServer : public wxServer {
public:
    // The program passes [] { return GetMainFrame(); }.
    explicit OrvikDDEServer(OrvikOpenRequestTarget target);

    wxConnectionBase* OnAcceptConnection(const wxString& topic) override;

private:
    OrvikOpenRequestTarget m_target;
};

class OrvikDDEClient : public wxClient {
public:
    wxConnectionBase* OnMakeConnection() override;
};

// One server-side connection; it lives from the client's connect until its
// disconnect, normally the length of one poke.
class OrvikDDEConnection : public wxConnection {
public:
    explicit OrvikDDEConnection(OrvikOpenRequestTarget target);
    ~OrvikDDEConnection() override;

    bool OnPoke(const wxString& topic, const wxString& item, const void* data, size_t size,
                wxIPCFormat format) override;

private:
    friend class OrvikConnectionDlg;

    OrvikOpenRequestTarget m_target;
    OrvikConnectionDlg* m_dialog = nullptr; // destroyed with the connection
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

// Hands the path (already absolute) to the running instance, trying for up
// to retry_ms while it is not yet listening. Shows "Unable to notify Orvik
// of file to open." and returns false when no instance takes it.
bool NotifyRunningInstance(const wxString& path, int retry_ms = kNotifyRetryMs);
// The same for several paths, handed over in one connection in their order;
// the message comes at most once, and true means every path was taken.
bool NotifyRunningInstance(const wxArrayString& paths, int retry_ms = kNotifyRetryMs);

// True for what the running instance accepts from outside: an absolute path
// to an existing regular file.
bool IsValidHandOverPath(const wxString& path);

// Queues an ID_OPEN_REQUEST command with a copy of the path to the target;
// it is handled later, from the event loop. A null target queues nothing.
// The program's own further files use this directly: connecting to its own
// server from the GUI thread would block.
void QueueOpenRequest(wxEvtHandler* target, const wxString& path);

// True when the other end of the Unix-domain socket fd runs as this user.
bool IsPeerSameUser(int fd);

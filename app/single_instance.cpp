#include "app/single_instance.h"

#include "app/handover_protocol.h"
#include "common/command_ids.h"
#include "platform/folders.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/paths.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

namespace {

const char kTopic[] = "OpenFile";
const char kItem[] = "OpenFile";
const char kService[] = "4297";

// Connections served at once; the others wait in the socket's queue until
// one ends.
constexpr size_t kMaxConnections = 32;
// How often a second start looks again at an instance that is starting.
constexpr int kStillStartingCheckMs = 250;
constexpr int kConnectRetryMs = 50;
constexpr size_t kReadChunk = 64 * 1024;
// How often stalled connections are looked for.
constexpr int kExpiryCheckMs = 250;

std::string FileSystemBytes(const wxString& path)
{
    return std::string(path.fn_str());
}

} // namespace

// --- Server ------------------------------------------------------------------

struct OrvikDDEServer::Impl {
    // One accepted socket: the connection it became once its topic was taken.
    struct Link : wxEventLoopSourceHandler {
        Impl* server = nullptr;
        OrvikUniqueFd fd;
        std::unique_ptr<wxEventLoopSource> source;
        OrvikHandOverReader reader;
        std::unique_ptr<OrvikDDEConnection> connection;
        wxString topic;
        OrvikDeadline deadline;

        void OnReadWaiting() override { server->Read(this); }
        void OnWriteWaiting() override {}
        void OnExceptionWaiting() override { server->Close(this); }
    };

    struct Listener : wxEventLoopSourceHandler {
        Impl* server = nullptr;
        void OnReadWaiting() override { server->AcceptAll(); }
        void OnWriteWaiting() override {}
        void OnExceptionWaiting() override {}
    };

    class ExpiryTimer : public wxTimer {
    public:
        explicit ExpiryTimer(Impl* server) : m_server(server) {}
        void Notify() override { m_server->Expire(); }

    private:
        Impl* m_server;
    };

    explicit Impl(OrvikDDEServer* owner) : owner(owner), timer(this) { listener.server = this; }

    ~Impl()
    {
        timer.Stop();
        listener_source.reset();
        listening.reset();
        if (!path.empty())
            ::unlink(path.c_str());
        for (auto& link : links)
            Shut(*link);
        links.clear();
        closed.clear();
    }

    void AcceptAll()
    {
        while (links.size() < kMaxConnections) {
            OrvikUniqueFd fd = AcceptLocalConnection(listening.get());
            if (!fd.valid())
                return;
            // The socket's folder keeps others out already; this holds even
            // if it did not.
            if (!IsPeerSameUser(fd.get()))
                continue;
            auto link = std::make_unique<Link>();
            link->server = this;
            link->fd = std::move(fd);
            link->deadline = DeadlineIn(kConnectionIdleMs);
            link->source.reset(wxEventLoopBase::AddSourceForFD(
                link->fd.get(), link.get(), wxEVENT_SOURCE_INPUT | wxEVENT_SOURCE_EXCEPTION));
            if (!link->source)
                continue;
            links.push_back(std::move(link));
            if (!timer.IsRunning())
                timer.Start(kExpiryCheckMs);
        }
        // At the cap the others wait in the queue, and the listener is not
        // watched until a connection ends: it would wake the loop for them
        // again and again.
        listener_source.reset();
    }

    void WatchListener()
    {
        if (!listener_source && listening.valid())
            listener_source.reset(
                wxEventLoopBase::AddSourceForFD(listening.get(), &listener, wxEVENT_SOURCE_INPUT));
    }

    void Read(Link* link)
    {
        std::string bytes;
        for (;;) {
            const OrvikReceived got = ReceiveAvailable(link->fd.get(), &bytes, kReadChunk);
            if (got == OrvikReceived::Nothing)
                break;
            if (got != OrvikReceived::Bytes || !link->reader.Feed(bytes.data(), bytes.size())) {
                Close(link);
                return;
            }
            link->deadline = DeadlineIn(kConnectionIdleMs);
            while (std::optional<OrvikHandOverMessage> message = link->reader.Next()) {
                if (!Handle(link, *message)) {
                    Close(link);
                    return;
                }
            }
        }
    }

    // False when the connection ends with this message.
    bool Handle(Link* link, const OrvikHandOverMessage& message)
    {
        if (!link->connection) {
            if (message.code != OrvikHandOverCode::Connect)
                return false;
            const wxString topic = wxString::FromUTF8(message.text.data(), message.text.size());
            OrvikDDEConnection* connection = owner->OnAcceptConnection(topic);
            if (!connection) {
                SendNow(link->fd.get(), std::string(1, char(OrvikHandOverCode::Fail)));
                return false;
            }
            link->connection.reset(connection);
            link->topic = topic;
            connection->m_end = [this, link] { Close(link); };
            return SendNow(link->fd.get(), std::string(1, char(OrvikHandOverCode::Connect)));
        }
        if (message.code != OrvikHandOverCode::Poke)
            return false;
        const wxString item = wxString::FromUTF8(message.text.data(), message.text.size());
        link->connection->OnPoke(link->topic, item, message.data.data(), message.data.size(),
                                 message.format);
        return true;
    }

    void Expire()
    {
        const OrvikDeadline now = std::chrono::steady_clock::now();
        std::vector<Link*> stalled;
        for (auto& link : links)
            if (link->deadline <= now)
                stalled.push_back(link.get());
        for (Link* link : stalled) {
            // What came while this side was busy counts: only a peer that
            // sent nothing is dropped.
            Read(link);
            const bool open = std::any_of(links.begin(), links.end(),
                                          [link](const auto& l) { return l.get() == link; });
            if (open && link->deadline <= now)
                Close(link);
        }
        if (links.empty())
            timer.Stop();
    }

    // Ends a link at once; the object goes later, as this may run inside its
    // own callback.
    void Close(Link* link)
    {
        const auto it = std::find_if(links.begin(), links.end(),
                                     [link](const auto& l) { return l.get() == link; });
        if (it == links.end())
            return;
        Shut(*link);
        closed.push_back(std::move(*it));
        links.erase(it);
        WatchListener();
        if (wxTheApp)
            wxTheApp->CallAfter([alive = std::weak_ptr<bool>(alive), this] {
                if (alive.lock())
                    closed.clear();
            });
    }

    static void Shut(Link& link)
    {
        link.source.reset();
        link.fd.reset();
        if (link.connection)
            link.connection->m_end = nullptr;
    }

    OrvikDDEServer* owner;
    std::string path;
    OrvikUniqueFd listening;
    Listener listener;
    std::unique_ptr<wxEventLoopSource> listener_source;
    std::vector<std::unique_ptr<Link>> links;
    std::vector<std::unique_ptr<Link>> closed;
    ExpiryTimer timer;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

OrvikDDEServer::OrvikDDEServer(OrvikOpenRequestTarget target)
    : m_target(std::move(target)), m_impl(std::make_unique<Impl>(this))
{
}

OrvikDDEServer::~OrvikDDEServer() = default;

bool OrvikDDEServer::Create(const wxString& service)
{
    const std::string path = FileSystemBytes(service);
    OrvikUniqueFd fd = ListenOnLocalSocket(path);
    if (!fd.valid())
        return false;
    m_impl->listening = std::move(fd);
    m_impl->path = path;
    m_impl->WatchListener();
    if (!m_impl->listener_source) {
        m_impl->listening.reset();
        ::unlink(path.c_str());
        m_impl->path.clear();
        return false;
    }
    return true;
}

OrvikDDEConnection* OrvikDDEServer::OnAcceptConnection(const wxString& topic)
{
    if (topic != kTopic)
        return nullptr;
    return new OrvikDDEConnection(m_target);
}

size_t OrvikDDEServer::ConnectionCount() const
{
    return m_impl->links.size();
}

// --- Connection --------------------------------------------------------------

OrvikDDEConnection::OrvikDDEConnection(OrvikOpenRequestTarget target) : m_target(std::move(target))
{
    m_dialog = new OrvikConnectionDlg(this);
}

OrvikDDEConnection::~OrvikDDEConnection()
{
    if (m_dialog != nullptr) {
        m_dialog->m_connection = nullptr;
        m_dialog->Destroy();
    }
}

bool OrvikDDEConnection::OnPoke(const wxString& topic, const wxString& /*item*/, const void* data,
                                size_t size, int format)
{
    // Every poke counts as handled; what is not acceptable is just dropped.
    if (topic != kTopic || data == nullptr || size == 0)
        return true;
    const std::optional<wxString> path =
        HandOverPath(format, std::string(static_cast<const char*>(data), size));
    if (path && IsValidHandOverPath(*path) && m_target)
        SendOpenRequest(m_target(), *path);
    return true;
}

void OrvikDDEConnection::Disconnect()
{
    if (m_end)
        std::exchange(m_end, nullptr)();
}

namespace {

wxWindow* ConnectionDlgParent()
{
    wxWindow* top = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
    // Without a top window set, the first top-level window stands in, which
    // may be the dialog of another connection: its end must not take this
    // one with it.
    if (top == nullptr || dynamic_cast<OrvikConnectionDlg*>(top) != nullptr ||
        top->IsBeingDeleted() || wxTheApp->IsScheduledForDestruction(top))
        return nullptr;
    return top;
}

} // namespace

OrvikConnectionDlg::OrvikConnectionDlg(OrvikDDEConnection* connection)
    : wxDialog(ConnectionDlgParent(), wxID_ANY, "Connection", wxPoint(0, 0), wxSize(0, 0),
               wxCAPTION | wxSYSTEM_MENU),
      m_connection(connection)
{
}

OrvikConnectionDlg::~OrvikConnectionDlg()
{
    if (m_connection == nullptr)
        return;
    // The connection ends with its window; its server deletes it.
    OrvikDDEConnection* connection = std::exchange(m_connection, nullptr);
    connection->m_dialog = nullptr;
    connection->Disconnect();
}

// --- Both sides --------------------------------------------------------------

wxString IpcServiceName()
{
    const wxString folder = RuntimeFolder();
    return folder.empty() ? wxString() : JoinPath(folder, kService);
}

bool StartIpcServer(OrvikDDEServer& server, wxString* error)
{
    const wxString service = IpcServiceName();
    if (service.empty()) {
        if (error != nullptr)
            *error =
                "Orvik Lum has no private runtime folder, so files opened from outside while it "
                "runs cannot be handed to it.";
        return false;
    }
    if (!server.Create(service)) {
        if (error != nullptr)
            *error =
                wxString::Format("Orvik Lum could not listen on '%s', so files opened from outside "
                                 "while it runs cannot be handed to it.",
                                 service);
        return false;
    }
    return true;
}

namespace {

// Waits for bytes like ReceiveBefore, and past the deadline for as long as
// `keep_waiting` says the other side is worth waiting for.
OrvikReceived ReceiveWaiting(int fd, std::string* out, std::size_t max_bytes,
                             OrvikDeadline deadline, const std::function<bool()>& keep_waiting)
{
    for (;;) {
        const OrvikReceived got = ReceiveBefore(fd, out, max_bytes, deadline);
        if (got != OrvikReceived::Failed || errno != ETIMEDOUT || !keep_waiting())
            return got;
        deadline = DeadlineIn(kStillStartingCheckMs);
    }
}

// The whole exchange with a running instance, each step bounded by the
// deadline (or waiting on while `keep_waiting` says so): the connect
// request and its answer, the paths, the disconnect, and the instance's
// close that says it has received them all.
bool HandOver(int fd, const wxArrayString& paths, OrvikDeadline deadline,
              const std::function<bool()>& keep_waiting)
{
    std::string answer;
    if (!SendAllBefore(fd, EncodeHandOverConnect(kTopic), deadline) ||
        ReceiveWaiting(fd, &answer, 1, deadline, keep_waiting) != OrvikReceived::Bytes ||
        answer != std::string(1, char(OrvikHandOverCode::Connect)))
        return false;
    std::string message;
    for (const wxString& path : paths) {
        std::string bytes = FileSystemBytes(path);
        const int format = HandOverFormatFor(bytes);
        bytes += '\0';
        message += EncodeHandOverPoke(kItem, format, bytes);
    }
    message += EncodeHandOverDisconnect();
    if (!SendAllBefore(fd, message, deadline))
        return false;
    ::shutdown(fd, SHUT_WR);
    // The instance closes its end once it has read the disconnect.
    std::string rest;
    OrvikReceived got;
    while ((got = ReceiveWaiting(fd, &rest, 256, deadline, keep_waiting)) == OrvikReceived::Bytes) {
    }
    return got == OrvikReceived::End;
}

} // namespace

std::string InstanceLockPath()
{
    // Without a private runtime folder the lock goes to the home folder,
    // where it must not show among the user's files.
    const wxString runtime = RuntimeFolder();
    return FileSystemBytes(runtime.empty() ? JoinPath(wxGetHomeDir(), ".OrvikVersion2")
                                           : JoinPath(runtime, "OrvikVersion2"));
}

OrvikHandOverResult HandOverToRunningInstance(const wxArrayString& paths,
                                              const std::string& lock_path, int retry_ms,
                                              int answer_ms)
{
    const wxString service = IpcServiceName();
    if (service.empty())
        return OrvikHandOverResult::Failed;
    const OrvikDeadline longest = DeadlineIn(kStartingInstanceWaitMs);
    const auto state = [&lock_path] {
        return lock_path.empty() ? OrvikLockState::Serving : OrvikInstanceLock::StateAt(lock_path);
    };
    // An instance that is alive, still starting or busy (a large session,
    // many files at once, a loaded machine), takes the paths as soon as its
    // event loop turns: it is worth waiting for. One that is stopped is not.
    const std::function<bool()> worth_waiting = [&] {
        if (lock_path.empty() || std::chrono::steady_clock::now() >= longest)
            return false;
        const OrvikLockState now = state();
        return now == OrvikLockState::Starting ||
               (now == OrvikLockState::Serving && !OrvikInstanceLock::HolderStoppedAt(lock_path));
    };
    const OrvikDeadline give_up = DeadlineIn(retry_ms);
    for (;;) {
        if (state() == OrvikLockState::Free)
            return OrvikHandOverResult::NoInstance;
        const OrvikUniqueFd fd = ConnectToLocalSocket(FileSystemBytes(service));
        if (fd.valid()) {
            if (HandOver(fd.get(), paths, DeadlineIn(answer_ms), worth_waiting))
                return OrvikHandOverResult::Handed;
            // An instance that ended meanwhile leaves the place to this one.
            return state() == OrvikLockState::Free ? OrvikHandOverResult::NoInstance
                                                   : OrvikHandOverResult::Failed;
        }
        // Nobody listens yet (the instance is starting), or its queue of
        // waiting connections is full (many starts at once): try again.
        const bool worth_retrying = errno == ENOENT || errno == ECONNREFUSED || errno == EAGAIN;
        // Nobody listening is worth waiting for only while the instance
        // starts: one past its start without a socket never listens.
        const bool queue_full = errno == EAGAIN;
        const auto starting = [&] {
            return std::chrono::steady_clock::now() < longest &&
                   state() == OrvikLockState::Starting;
        };
        if (!worth_retrying || (std::chrono::steady_clock::now() >= give_up &&
                                !(queue_full ? worth_waiting() : starting())))
            return state() == OrvikLockState::Free ? OrvikHandOverResult::NoInstance
                                                   : OrvikHandOverResult::Failed;
        wxMilliSleep(kConnectRetryMs);
    }
}

void ReportHandOverFailed()
{
    OrvikMessageBox("Unable to notify Orvik of file to open.", wxMessageBoxCaptionStr,
                    wxOK | wxCENTRE);
}

bool NotifyRunningInstance(const wxString& path, int retry_ms, int answer_ms)
{
    return NotifyRunningInstance(wxArrayString(1, &path), retry_ms, answer_ms);
}

bool NotifyRunningInstance(const wxArrayString& paths, int retry_ms, int answer_ms)
{
    const bool handed = HandOverToRunningInstance(paths, std::string(), retry_ms, answer_ms) ==
                        OrvikHandOverResult::Handed;
    if (!handed)
        ReportHandOverFailed();
    return handed;
}

bool IsValidHandOverPath(const wxString& path)
{
    return !path.empty() && wxFileName(path).IsAbsolute();
}

void SendOpenRequest(wxEvtHandler* target, const wxString& path)
{
    if (target == nullptr)
        return;
    wxCommandEvent event(wxEVT_MENU, ID_OPEN_REQUEST);
    event.SetString(path);
    target->ProcessEvent(event);
}

void QueueOpenRequest(wxEvtHandler* target, const wxString& path)
{
    if (target == nullptr)
        return;
    auto* event = new wxCommandEvent(wxEVT_MENU, ID_OPEN_REQUEST);
    event->SetString(path.Clone());
    wxQueueEvent(target, event);
}

#include "app/single_instance.h"

#include "common/command_ids.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/paths.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/socket.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

const char kTopic[] = "OpenFile";
const char kItem[] = "OpenFile";
const char kService[] = "4297";

// The framework binds an address it cannot hold to an unnamed socket and
// still reports success, so a path too long for sun_path is caught here.
bool FitsSocketAddress(const wxString& path)
{
    return std::strlen(path.fn_str()) < sizeof(sockaddr_un::sun_path);
}

} // namespace

OrvikDDEServer::OrvikDDEServer(OrvikOpenRequestTarget target) : m_target(std::move(target)) {}

wxConnectionBase* OrvikDDEServer::OnAcceptConnection(const wxString& topic)
{
    if (topic != kTopic)
        return nullptr;
    return new OrvikDDEConnection(m_target);
}

wxConnectionBase* OrvikDDEClient::OnMakeConnection()
{
    return new wxConnection;
}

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
                                size_t size, wxIPCFormat format)
{
    // Every poke counts as handled; what is not acceptable is just dropped.
    if (topic != kTopic || data == nullptr || size == 0 || !IsTextFormat(format))
        return true;
    // The socket's folder already keeps others out; this holds even if it
    // did not.
    if (m_sock == nullptr || !IsPeerSameUser(m_sock->GetSocket()))
        return true;
    const wxString path = GetTextFromData(data, size, format).BeforeFirst('\0');
    if (IsValidHandOverPath(path) && m_target)
        QueueOpenRequest(m_target(), path);
    return true;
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
    OrvikDDEConnection* connection = m_connection;
    connection->m_dialog = nullptr;
    // Once disconnected no socket event reaches the connection any more, so
    // the framework would never delete it.
    connection->Disconnect();
    delete connection;
}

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
    wxLogNull no_log;
    if (!FitsSocketAddress(service) || !server.Create(service)) {
        if (error != nullptr)
            *error =
                wxString::Format("Orvik Lum could not listen on '%s', so files opened from outside "
                                 "while it runs cannot be handed to it.",
                                 service);
        return false;
    }
    return true;
}

bool NotifyRunningInstance(const wxString& path, int retry_ms)
{
    return NotifyRunningInstance(wxArrayString(1, &path), retry_ms);
}

bool NotifyRunningInstance(const wxArrayString& paths, int retry_ms)
{
    wxLogNull no_log;
    OrvikDDEClient client;
    std::unique_ptr<wxConnectionBase> connection;
    const wxString service = IpcServiceName();
    if (!service.empty() && FitsSocketAddress(service)) {
        // The first instance may still be starting and not listen yet.
        const wxStopWatch watch;
        for (;;) {
            connection.reset(client.MakeConnection("localhost", service, kTopic));
            if (connection || watch.Time() >= retry_ms)
                break;
            wxMilliSleep(100);
        }
    }
    // All paths travel in one connection, in order; a poke that fails means
    // the instance went away while they were on their way.
    bool handed = connection != nullptr;
    for (size_t i = 0; handed && i < paths.size(); ++i)
        handed = connection->Poke(kItem, paths[i]);
    if (connection)
        connection->Disconnect();
    if (!handed)
        OrvikMessageBox("Unable to notify Orvik of file to open.", wxMessageBoxCaptionStr,
                        wxOK | wxCENTRE);
    return handed;
}

bool IsValidHandOverPath(const wxString& path)
{
    return wxFileName(path).IsAbsolute() && IsRegularFile(path);
}

void QueueOpenRequest(wxEvtHandler* target, const wxString& path)
{
    if (target == nullptr)
        return;
    auto* event = new wxCommandEvent(wxEVT_MENU, ID_OPEN_REQUEST);
    event->SetString(path.Clone());
    wxQueueEvent(target, event);
}

bool IsPeerSameUser(int fd)
{
    struct ucred peer {};
    socklen_t length = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           length == sizeof(peer) && peer.uid == ::getuid();
}

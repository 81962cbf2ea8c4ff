// A one-connection HTTP server on the loopback for the update check's tests:
// it reads the request and answers with the given pieces, each after its own
// pause, then closes or falls silent. Other helpers give a port that refuses
// and one whose connections never complete.
#pragma once

#include "support/test_timing.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <source_location>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

struct FakeReplyPiece {
    std::string bytes;
    int pause_ms = 20; // before the piece is sent
};

class FakeHttpServer {
public:
    // With hold_open the server stays silent after the last piece until the
    // client hangs up or the server is destroyed.
    explicit FakeHttpServer(std::vector<FakeReplyPiece> pieces, bool hold_open = false)
        : m_pieces(std::move(pieces)), m_hold_open(hold_open)
    {
        m_listen = ListeningSocket(1, &m_port);
        m_thread = std::thread([this] { Serve(); });
    }
    // A server that sends the whole text at once and closes.
    explicit FakeHttpServer(const std::string& reply)
        : FakeHttpServer(std::vector<FakeReplyPiece>{{reply, 0}})
    {
    }

    ~FakeHttpServer()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        ::close(m_listen);
    }

    int Port() const { return m_port; }
    std::string Address(const std::string& path = "/orvik/updates.php") const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    // What the client sent, once the server has read it ("" when nothing
    // came within five seconds, scaled).
    std::string Request(std::source_location where = std::source_location::current()) const
    {
        orvik_test::WaitUntil(
            "the client's request", [this] { return m_request_read.load(); }, 5000,
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }, where);
        std::lock_guard<std::mutex> guard(m_lock);
        return m_request;
    }
    // Whether the client hung up, waiting for it at most timeout_ms (scaled).
    bool ClientHungUp(int timeout_ms,
                      std::source_location where = std::source_location::current()) const
    {
        return orvik_test::WaitUntil(
            "the client to hang up", [this] { return m_client_gone.load(); }, timeout_ms,
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }, where);
    }

    // A loopback socket listening with the given backlog; its port in *port.
    static int ListeningSocket(int backlog, int* port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, backlog);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        *port = ntohs(address.sin_port);
        return fd;
    }

private:
    void Serve()
    {
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        char buffer[1024];
        for (;;) {
            const ssize_t count = ::recv(client, buffer, sizeof buffer, 0);
            if (count <= 0)
                break;
            std::lock_guard<std::mutex> guard(m_lock);
            m_request.append(buffer, static_cast<size_t>(count));
            if (m_request.find("\r\n\r\n") != std::string::npos)
                break;
        }
        m_request_read = true;
        bool open = true;
        for (const FakeReplyPiece& piece : m_pieces) {
            if (!open || m_stop)
                break;
            if (WaitForHangUp(client, piece.pause_ms)) {
                open = false;
                break;
            }
            size_t sent = 0;
            while (sent < piece.bytes.size()) {
                const ssize_t count = ::send(client, piece.bytes.data() + sent,
                                             piece.bytes.size() - sent, MSG_NOSIGNAL);
                if (count <= 0) {
                    open = false;
                    break;
                }
                sent += static_cast<size_t>(count);
            }
        }
        while (open && m_hold_open && !m_stop)
            open = !WaitForHangUp(client, 10);
        if (!open)
            m_client_gone = true;
        ::close(client);
    }

    // Waits the given time; true when the client hung up meanwhile.
    bool WaitForHangUp(int client, int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        do {
            pollfd watch{client, POLLIN, 0};
            if (::poll(&watch, 1, 10) > 0) {
                char byte;
                if (::recv(client, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0 ||
                    (watch.revents & (POLLHUP | POLLERR)) != 0)
                    return true;
            }
        } while (!m_stop && std::chrono::steady_clock::now() < end);
        return false;
    }

    std::vector<FakeReplyPiece> m_pieces;
    bool m_hold_open;
    int m_listen = -1;
    int m_port = 0;
    mutable std::mutex m_lock;
    std::string m_request;
    std::atomic<bool> m_request_read{false};
    std::atomic<bool> m_client_gone{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A port on the loopback that refuses connections: bound, never listening,
// so no other test can take it meanwhile.
class RefusingPort {
public:
    RefusingPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(m_fd); }
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A listening port whose queue is full, so a new connection never completes
// (the kernel drops its SYN): a server that cannot be reached in time.
class UnreachablePort {
public:
    UnreachablePort()
    {
        m_listen = FakeHttpServer::ListeningSocket(0, &m_port);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(m_port));
        for (int& filler : m_fillers) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~UnreachablePort()
    {
        for (int filler : m_fillers)
            ::close(filler);
        ::close(m_listen);
    }
    int Port() const { return m_port; }

private:
    int m_listen = -1;
    int m_port = 0;
    int m_fillers[2] = {-1, -1};
};

// A one-connection HTTP server on the loopback for the update check's
// tests: it reads the request and answers with the given pieces.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class FakeHttpServer {
public:
    // Each piece is sent on its own after a short pause; with hold_open the
    // server then stays silent until it is destroyed.
    explicit FakeHttpServer(std::vector<std::string> pieces, bool hold_open = false)
        : m_pieces(std::move(pieces)), m_hold_open(hold_open)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, 1);
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~FakeHttpServer()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        ::close(m_listen);
    }

    int Port() const { return m_port; }
    // What the client sent, once the server has read it.
    std::string Request() const
    {
        for (int i = 0; i < 300 && !m_request_read; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_request;
    }

private:
    void Serve()
    {
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        char buffer[1024];
        while (m_request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t count = ::recv(client, buffer, sizeof buffer, 0);
            if (count <= 0)
                break;
            m_request.append(buffer, static_cast<size_t>(count));
        }
        m_request_read = true;
        for (const std::string& piece : m_pieces) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ::send(client, piece.data(), piece.size(), MSG_NOSIGNAL);
        }
        while (m_hold_open && !m_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::close(client);
    }

    std::vector<std::string> m_pieces;
    bool m_hold_open;
    int m_listen = -1;
    int m_port = 0;
    std::string m_request;
    std::atomic<bool> m_request_read{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

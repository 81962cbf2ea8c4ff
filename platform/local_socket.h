// Unix-domain stream sockets for talking to another process of this user,
// with every wait bounded: nothing here blocks for longer than its caller's
// deadline, whatever the other side does (a stopped or hung process, one
// that sends nothing).
#pragma once

#include "platform/unique_fd.h"

#include <chrono>
#include <string>

using OrvikDeadline = std::chrono::steady_clock::time_point;

// A deadline this many milliseconds from now.
OrvikDeadline DeadlineIn(int milliseconds);

// Listens on a socket file at the path, readable and writable by this user
// only; a file left there by a process that ended is replaced. The socket
// does not block. Invalid and errno set on failure (ENAMETOOLONG for a path
// the address cannot hold).
OrvikUniqueFd ListenOnLocalSocket(const std::string& path);

// The next waiting connection, not blocking; invalid when none waits.
OrvikUniqueFd AcceptLocalConnection(int listening_fd);

// Connects to the socket at the path. Invalid with errno set when nobody
// listens there (ENOENT, ECONNREFUSED) or its queue is full (EAGAIN).
OrvikUniqueFd ConnectToLocalSocket(const std::string& path);

// Sends all the bytes before the deadline; false when the other side is
// gone or did not take them in time.
bool SendAllBefore(int fd, const std::string& bytes, OrvikDeadline deadline);

enum class OrvikReceived {
    Bytes,   // out holds what came (at most max_bytes)
    Nothing, // nothing yet (only without waiting)
    End,     // the other side closed its end
    Failed,  // an error, or the deadline passed (errno ETIMEDOUT)
};

// Waits until bytes come or the deadline passes and reads what is there.
OrvikReceived ReceiveBefore(int fd, std::string* out, std::size_t max_bytes,
                            OrvikDeadline deadline);

// Reads what is there now, without waiting.
OrvikReceived ReceiveAvailable(int fd, std::string* out, std::size_t max_bytes);

// Sends what the socket takes now, without waiting; false when the other
// side is gone or the bytes did not all fit.
bool SendNow(int fd, const std::string& bytes);

// True when the process at the other end runs as this user.
bool IsPeerSameUser(int fd);

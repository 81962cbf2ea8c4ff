// The lock that says an instance of the program runs for this user. It is
// held on an open descriptor, so the kernel lets it go when the process ends
// however it ends (a crash, kill -9, the OOM killer): a file left behind
// never keeps the next start out, whichever process has the dead one's
// number by then. The file also tells a second start whether the holder is
// still starting (not yet taking hand-overs) or serving, and its process.
#pragma once

#include "platform/unique_fd.h"

#include <string>

enum class OrvikLockState {
    Free,     // nobody holds it: the one who takes it runs
    Starting, // held by an instance that does not take hand-overs yet
    Serving,  // held by an instance that takes hand-overs
};

class OrvikInstanceLock {
public:
    OrvikInstanceLock() = default;
    OrvikInstanceLock(const OrvikInstanceLock&) = delete;
    OrvikInstanceLock& operator=(const OrvikInstanceLock&) = delete;

    // Takes the lock at the path, marked as starting; false when another
    // process holds it or the file cannot be opened (errno says which:
    // EWOULDBLOCK for a holder).
    bool Take(const std::string& path);
    bool Held() const { return m_fd.valid(); }
    // Tells second starts that hand-overs are taken now.
    void MarkServing();
    // Lets it go (the file stays: removing it would let two starts lock two
    // different files).
    void Release() { m_fd.reset(); }

    // What a second start sees at the path.
    static OrvikLockState StateAt(const std::string& path);
    // True when the holder at the path is stopped (Ctrl+Z, a debugger):
    // it answers nothing until it is continued.
    static bool HolderStoppedAt(const std::string& path);

private:
    OrvikUniqueFd m_fd;
};

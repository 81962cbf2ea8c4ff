#include "app/termination_signals.h"

#include "platform/unique_fd.h"

#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};

// The write end of the self-pipe, for the handler; -1 while nobody watches.
volatile sig_atomic_t g_pipe_write_fd = -1;
// Set once a signal is on its way to the event loop.
volatile sig_atomic_t g_signal_noted = 0;

extern "C" void NoteSignal(int signal)
{
    const int saved_errno = errno;
    const int fd = g_pipe_write_fd;
    if (fd < 0 || g_signal_noted) {
        // A program too busy to act on the first signal still ends on the
        // second, as it would have on the first without the watch.
        std::signal(signal, SIG_DFL);
        ::raise(signal);
    } else {
        g_signal_noted = 1;
        const auto byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
    }
    errno = saved_errno;
}

} // namespace

struct OrvikTerminationSignals::Watch : wxEventLoopSourceHandler {
    std::function<void(int)> handler;
    OrvikUniqueFd read_end;
    OrvikUniqueFd write_end;
    std::unique_ptr<wxEventLoopSource> source;
    std::array<struct sigaction, kSignals.size()> previous{};
    bool installed = false;

    void OnReadWaiting() override
    {
        unsigned char bytes[16];
        const ssize_t count = ::read(read_end.get(), bytes, sizeof bytes);
        // The first signal decides; the handler does not come back from
        // ending the program.
        if (count > 0)
            handler(bytes[0]);
    }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}
};

OrvikTerminationSignals::OrvikTerminationSignals(std::function<void(int)> handler)
    : m_watch(std::make_unique<Watch>())
{
    m_watch->handler = std::move(handler);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_watch->read_end.reset(fds[0]);
    m_watch->write_end.reset(fds[1]);
    m_watch->source.reset(wxEventLoopBase::AddSourceForFD(m_watch->read_end.get(), m_watch.get(),
                                                          wxEVENT_SOURCE_INPUT));
    if (!m_watch->source)
        return;
    g_signal_noted = 0;
    g_pipe_write_fd = m_watch->write_end.get();
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], nullptr, &m_watch->previous[i]);
        // A signal ignored from the start stays ignored: `nohup` and a
        // shell's background jobs ask for that.
        if (m_watch->previous[i].sa_handler != SIG_IGN)
            ::sigaction(kSignals[i], &action, nullptr);
    }
    m_watch->installed = true;
}

OrvikTerminationSignals::~OrvikTerminationSignals()
{
    if (m_watch->installed) {
        for (size_t i = 0; i < kSignals.size(); ++i)
            ::sigaction(kSignals[i], &m_watch->previous[i], nullptr);
    }
    g_pipe_write_fd = -1;
    m_watch->source.reset();
}

bool OrvikTerminationSignals::IsWatching() const
{
    return m_watch->installed;
}

void OrvikTerminationSignals::Rearm()
{
    if (m_watch->installed)
        g_signal_noted = 0;
}

void OrvikTerminationSignals::EndBySignal(int signal)
{
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    std::_Exit(128 + signal);
}

/*
 * Runs one child program with its input, output and error on pipes, and feeds its output to a wx
 * event handler from a reader thread. Open creates two pipes and an eventfd, then spawns the child
 * with its output and error on one pipe, then starts ThreadProc. Stop, WriteStdin and CloseStdin
 * only set the fields guarded by m_lock and write to the eventfd. The reader polls the eventfd,
 * the output pipe, the child's end fd and the input pipe. Output is decoded and posted in pieces,
 * each with a ticket. Releasing the ticket clears output_in_flight and wakes the reader, so the
 * reader waits for one piece to be taken before it posts the next. Only one done event goes out
 * per Open: from Open on failure, from the reader when it moves Running to Finished, or from Close
 * when it moves Running to Stopping.
 */
#include "compiler/redirect.h"

#include "compiler/output_decoder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

wxDEFINE_EVENT(EVT_REDIRECT_STDOUT, OrvikRedirectEvent);
wxDEFINE_EVENT(EVT_REDIRECT_DONE, OrvikRedirectEvent);
wxDEFINE_EVENT(EVT_REDIRECT_STDERR, OrvikRedirectEvent);

namespace {

using OrvikClock = std::chrono::steady_clock;

constexpr std::size_t kReadSize = 64 * 1024;
// Output goes out one event at a time, each with what was read meanwhile, at
// most this many characters: the GUI appends one piece per loop turn and
// stays responsive; a compiler that writes faster waits on its full pipe.
constexpr std::size_t kEventChars = 128 * 1024;
// A smaller piece waits this long after the one before, gathering what the
// compiler prints meanwhile: every piece wakes the window, which then also
// updates its menus and bars, and a compiler that prints a line at a time
// would keep it busy doing so.
constexpr auto kGatherTime = std::chrono::milliseconds(20);
// The time between SIGTERM and SIGKILL to the child's process group when it is stopped.
constexpr auto kStopGrace = std::chrono::milliseconds(1000);
// Without a pidfd the child's end is looked for this often.
constexpr int kReapPollMs = 100;

// Reads the current status flags first so that adding O_NONBLOCK keeps the others; on failure
// errno is left from fcntl for Open to report.
bool SetNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace

// Held through a shared_ptr so that the tickets of queued output events can still clear the flag
// and write the eventfd after Close has dropped m_channel.
struct OrvikRedirect::Channel {
    OrvikUniqueFd wake; // eventfd
    std::atomic<bool> output_in_flight{false};

    void Wake() const
    {
        // Each write adds one to the eventfd counter, which makes it readable for poll.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake.get(), &one, sizeof one);
    }
    void Clear() const
    {
        // A read returns the whole counter and resets it, so many wakes fold into one; the eventfd
        // is non-blocking, so a read at zero fails instead of waiting.
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = ::read(wake.get(), &count, sizeof count);
    }
};

OrvikRedirectEvent::OrvikRedirectEvent(wxEventType type, int id, const wxString& text,
                                       int exit_code, int term_signal)
    : wxEvent(id, type), m_text(text), m_exit_code(exit_code), m_term_signal(term_signal)
{
}

wxEvent* OrvikRedirectEvent::Clone() const
{
    // The copy shares the ticket, so the ticket is released only when the original and every copy
    // are gone.
    auto* copy = new OrvikRedirectEvent(*this);
    // Queued copies cross threads: they share no buffer with the original.
    copy->m_text = m_text.Clone();
    return copy;
}

OrvikRedirect::OrvikRedirect(int event_id, wxEvtHandler* handler)
    : m_event_id(event_id), m_handler(handler)
{
}

OrvikRedirect::~OrvikRedirect()
{
    // Close joins the reader, so ThreadProc never runs on a destroyed redirector.
    Close();
}

bool OrvikRedirect::Open(const std::vector<std::string>& argv, const wxString& working_folder)
{
    Close();

    // error keeps the first failure's errno; each later step runs only while it is still 0.
    int error = 0;
    OrvikUniqueFd output_read, output_write, input_read, input_write;
    auto channel = std::make_shared<Channel>();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
        output_read.reset(fds[0]);
        output_write.reset(fds[1]);
    } else {
        error = errno;
    }
    if (error == 0 && ::pipe2(fds, O_CLOEXEC) == 0) {
        input_read.reset(fds[0]);
        input_write.reset(fds[1]);
    } else if (error == 0) {
        error = errno;
    }
    if (error == 0) {
        channel->wake.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!channel->wake.valid())
            error = errno;
    }
    // Only our ends become non-blocking, so the reader's reads and writes never wait; the child's
    // ends stay as they were.
    if (error == 0 && (!SetNonBlocking(output_read.get()) || !SetNonBlocking(input_write.get())))
        error = errno;
    if (error == 0) {
        // The buffer has to stay alive until Spawn, because options only points into it.
        const wxCharBuffer folder = working_folder.fn_str();
        OrvikChildOptions options;
        options.stdin_fd = input_read.get();
        options.stdout_fd = output_write.get();
        // Output and error share one write end, so they arrive in the order the child wrote them.
        options.stderr_fd = output_write.get();
        options.working_folder = folder.data() ? folder.data() : "";
        // Open runs on the GUI thread, which lives as long as the program.
        options.dies_with_parent = true;
        // And what the script starts (!system, !execute) with it.
        options.group_dies_with_program = true;
        // Spawn's nonzero result is kept as the error code and later passed to StartFailureReason.
        error = m_child.Spawn(argv, options);
    }
    // The child has its own copies; ours would keep its pipes open.
    output_write.reset();
    input_read.reset();

    if (error == 0) {
        m_output = std::move(output_read);
        m_input = std::move(input_write);
        m_channel = channel;
        // The state is set to Running before the thread starts, so that the reader's change from
        // Running to Finished can succeed.
        m_state = State::Running;
        try {
            m_reader = std::thread(&OrvikRedirect::ThreadProc, this);
        } catch (const std::system_error& failure) {
            // A system_error that carries code 0 becomes EAGAIN, so the failure path below still
            // runs.
            error = failure.code().value() != 0 ? failure.code().value() : EAGAIN;
        }
    }
    if (error == 0)
        return true;

    const std::string reason = StartFailureReason(argv.empty() ? std::string() : argv[0], error);
    OnStdErr(wxString::Format("Could not start \"%s\": %s\r\n",
                              wxString(argv.empty() ? "" : argv[0].c_str(), wxConvFile),
                              wxString(reason.c_str(), wxConvLibc)));
    // A child that did start is killed before its input closes.
    m_child.reset();
    m_input.reset();
    m_output.reset();
    m_channel.reset();
    // The done event below has exit code -1, as for a child that never started.
    m_state = State::Idle;
    Post(EVT_REDIRECT_DONE, wxString(), -1);
    return false;
}

// Without a reader there is nothing to stop. Otherwise this only sets m_stop; the reader sends the
// signals and, since m_state stays Running, posts the done event itself.
void OrvikRedirect::Stop()
{
    if (!m_reader.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    Wake();
}

void OrvikRedirect::Close()
{
    if (m_reader.joinable()) {
        State expected = State::Running;
        // If the reader has already reached Finished, it has posted the done event, the exchange
        // fails and Close posts nothing; otherwise the reader's own exchange fails later, and
        // Close posts the event after the join.
        const bool stopping = m_state.compare_exchange_strong(expected, State::Stopping);
        if (stopping) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_stop = true;
            }
            Wake();
        }
        // The reader never waits on the GUI while stopping, so this ends
        // within the grace period.
        m_reader.join();
        if (stopping)
            Post(EVT_REDIRECT_DONE, wxString(), m_child.exit_code(), m_child.term_signal());
    }
    m_child.reset();
    m_input.reset();
    m_output.reset();
    m_channel.reset();
    {
        // These shared fields are reset so that the next Open starts with an empty queue and open
        // input.
        std::lock_guard<std::mutex> lock(m_lock);
        m_write_queue.clear();
        m_input_closing = false;
        m_input_gone = false;
        m_stop = false;
    }
    m_state = State::Idle;
}

bool OrvikRedirect::WriteStdin(std::string_view bytes)
{
    if (!m_reader.joinable())
        return false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_input_closing || m_input_gone)
            return false;
        // The reader takes the queued bytes on its next loop turn, after Wake interrupts its poll.
        m_write_queue.append(bytes);
    }
    Wake();
    return true;
}

bool OrvikRedirect::CloseStdin()
{
    // Without a reader the write end is closed at once; with one, the reader closes it once
    // everything queued has been written.
    if (!m_reader.joinable()) {
        m_input.reset();
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_input_closing = true;
    }
    Wake();
    return true;
}

bool OrvikRedirect::IsRunning() const
{
    return m_child.started() && m_state == State::Running;
}

void OrvikRedirect::Wake()
{
    if (m_channel)
        m_channel->Wake();
}

void OrvikRedirect::OnStdOut(const wxString& text, std::shared_ptr<void> ticket)
{
    Post(EVT_REDIRECT_STDOUT, text, -1, 0, std::move(ticket));
}

void OrvikRedirect::OnStdErr(const wxString& text)
{
    Post(EVT_REDIRECT_STDERR, text, -1);
}

void OrvikRedirect::Post(wxEventType type, const wxString& text, int exit_code, int term_signal,
                         std::shared_ptr<void> ticket)
{
    if (!m_handler)
        return;
    auto* event = new OrvikRedirectEvent(type, m_event_id, text, exit_code, term_signal);
    event->SetTicket(std::move(ticket));
    // wxQueueEvent takes ownership of the event and can be called from the reader thread.
    wxQueueEvent(m_handler, event);
}

void OrvikRedirect::ThreadProc()
{
    // A local copy, so the channel stays alive for this thread even after Close resets m_channel.
    const std::shared_ptr<Channel> channel = m_channel;
    OrvikOutputDecoder decoder;
    std::vector<char> buffer(kReadSize);
    std::wstring pending; // read, not yet posted
    std::string to_write; // taken from the queue; written up to write_from
    std::size_t write_from = 0;
    bool output_open = true;
    bool drained = false; // a read found the pipe empty after the child was reaped
    bool input_open = true;
    bool stopping = false;
    bool term_sent = false;
    bool killed = false;
    OrvikClock::time_point kill_at{};
    OrvikClock::time_point posted_at{}; // of the last piece

    // Reads until pending holds kEventChars characters, the pipe is empty, or it ends. Leaving a
    // full pending unread lets the pipe fill, so a fast child blocks on its writes.
    auto read_output = [&]() {
        while (output_open && pending.size() < kEventChars) {
            const ssize_t count = ::read(m_output.get(), buffer.data(), buffer.size());
            if (count > 0) {
                pending += decoder.Decode({buffer.data(), static_cast<std::size_t>(count)});
                continue;
            }
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                drained = m_child.reaped();
                return;
            }
            // A read of 0 means every write end is closed; the decoder then gives up what it still
            // carries.
            output_open = false;
            pending += decoder.Finish();
            if (count < 0) {
                OnStdErr("Read stdout pipe error\r\n");
                stopping = true;
            }
        }
    };
    // Closing our write end shows the child the end of its input, and m_input_gone makes later
    // WriteStdin calls return false.
    auto drop_input = [&]() {
        to_write.clear();
        write_from = 0;
        m_input.reset();
        input_open = false;
        std::lock_guard<std::mutex> lock(m_lock);
        m_write_queue.clear();
        m_input_gone = true;
    };
    auto post_pending = [&](bool all) {
        if (pending.empty() || (!all && channel->output_in_flight))
            return;
        // A smaller piece waits for the gather time; for example, 500 characters 8 ms after the
        // last post wait about 12 ms more, while a full kEventChars piece goes out at once.
        if (!all && pending.size() < kEventChars && OrvikClock::now() < posted_at + kGatherTime)
            return;
        posted_at = OrvikClock::now();
        const std::size_t count = all ? pending.size() : std::min(pending.size(), kEventChars);
        channel->output_in_flight = true;
        // The null pointer with a deleter still runs the deleter when the last event copy drops
        // the ticket, which then lets the next piece go.
        std::shared_ptr<void> ticket(nullptr, [channel](void*) {
            channel->output_in_flight = false;
            channel->Wake();
        });
        // Passing all posts everything at once, ignoring in-flight and gather time; only the final
        // flush does so.
        OnStdOut(wxString(pending.data(), count), std::move(ticket));
        pending.erase(0, count);
    };

    for (;;) {
        bool close_input = false;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            stopping = stopping || m_stop;
            // When everything taken before is written, swapping is enough; otherwise the written
            // prefix is dropped and the new bytes are added after the rest.
            if (write_from == to_write.size()) {
                to_write.swap(m_write_queue);
                write_from = 0;
            } else {
                to_write.erase(0, write_from);
                write_from = 0;
                to_write += m_write_queue;
            }
            m_write_queue.clear();
            close_input = m_input_closing;
        }
        // SIGTERM goes out once, and the deadline for SIGKILL starts from it.
        if (stopping && !term_sent) {
            m_child.SignalGroup(SIGTERM);
            term_sent = true;
            kill_at = OrvikClock::now() + kStopGrace;
        }
        // A stopped child must never see the end of a half-written input: its
        // input stays open until it is reaped.
        const bool all_written = write_from == to_write.size();
        if (!stopping && input_open && close_input && all_written)
            drop_input();

        // After the reap the output pipe is not polled, so it is read directly on each turn until
        // a read finds it empty.
        if (m_child.reaped() && !stopping && !drained)
            read_output();
        post_pending(false);
        // A stopped child ends the loop as soon as it is reaped, without draining its output;
        // otherwise the loop waits until the output has ended or drained and everything read has
        // been posted.
        if (m_child.reaped() && (stopping || ((drained || !output_open) && pending.empty())))
            break;

        pollfd fds[4];
        nfds_t count = 0;
        int output_index = -1;
        int end_index = -1;
        int input_index = -1;
        fds[count++] = {channel->wake.get(), POLLIN, 0};
        // The output is not polled while pending is full; the next post empties pending and lets
        // reading resume.
        if (output_open && pending.size() < kEventChars && !m_child.reaped()) {
            output_index = static_cast<int>(count);
            fds[count++] = {m_output.get(), POLLIN, 0};
        }
        if (m_child.end_fd() >= 0 && !m_child.reaped()) {
            end_index = static_cast<int>(count);
            fds[count++] = {m_child.end_fd(), POLLIN, 0};
        }
        // The input is polled for room only while there are unwritten bytes, so poll does not keep
        // reporting it writable.
        if (input_open && !stopping && !all_written) {
            input_index = static_cast<int>(count);
            fds[count++] = {m_input.get(), POLLOUT, 0};
        }
        int timeout = -1;
        // Without an end fd, nothing signals the child's end, so poll wakes every kReapPollMs to
        // try the reap.
        if (m_child.end_fd() < 0 && !m_child.reaped())
            timeout = kReapPollMs;
        // A wait until a moment, in whole milliseconds that reach it.
        auto wait_until = [&timeout](OrvikClock::time_point at) {
            // Rounding up means poll never wakes just before the moment and spins; for example,
            // 3.2 ms left gives 4.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(at - OrvikClock::now()).count();
            const int left_ms = static_cast<int>(std::max<long long>(left, 0));
            timeout = timeout < 0 ? left_ms : std::min(timeout, left_ms);
        };
        // While a piece is in flight, release of its ticket wakes the poll, so no timeout is
        // needed for it.
        if (!pending.empty() && !channel->output_in_flight)
            wait_until(posted_at + kGatherTime);
        if (stopping && !killed)
            wait_until(kill_at);
        const int ready = ::poll(fds, count, timeout);
        if (ready < 0 && errno != EINTR)
            break; // cannot wait any more; the child is killed and reaped below
        if (ready > 0) {
            if (fds[0].revents != 0)
                channel->Clear();
            if (output_index >= 0 && fds[output_index].revents != 0)
                read_output();
            if (input_index >= 0 && fds[input_index].revents != 0) {
                // A non-blocking write may take only part of the bytes; write_from advances by
                // what was taken.
                const ssize_t written = ::write(m_input.get(), to_write.data() + write_from,
                                                to_write.size() - write_from);
                if (written > 0)
                    write_from += static_cast<std::size_t>(written);
                else if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    drop_input(); // the child stopped reading (EPIPE)
            }
        }
        // With an end fd the reap is tried only when it signals; without one it is tried on every
        // turn.
        if (end_index < 0 || (ready > 0 && fds[end_index].revents != 0))
            m_child.TryReap();
        if (stopping && !killed && !m_child.reaped() && OrvikClock::now() >= kill_at) {
            m_child.SignalGroup(SIGKILL);
            killed = true;
            // After SIGKILL the wait cannot last long, so the reader blocks until the child is
            // reaped.
            m_child.WaitReap();
        }
    }

    // Reached only when poll failed; the child is killed and reaped so that its exit status is
    // known.
    if (!m_child.reaped()) {
        m_child.SignalGroup(SIGKILL);
        m_child.WaitReap();
    }
    // Bytes still carried, such as an incomplete sequence at the end of the output, are turned
    // into text and posted with the rest.
    pending += decoder.Finish();
    post_pending(true);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_write_queue.clear();
        m_input_gone = true;
    }
    State expected = State::Running;
    // Fails when Close has already moved the state to Stopping; Close then posts the done event
    // after its join.
    if (m_state.compare_exchange_strong(expected, State::Finished))
        Post(EVT_REDIRECT_DONE, wxString(), m_child.exit_code(), m_child.term_signal());
}

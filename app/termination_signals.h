// The signals that ask the program to end from outside (SIGTERM at logout,
// SIGHUP from a closing terminal, SIGINT from its Ctrl+C) reach it through
// the event loop, so that what it does then runs on the GUI thread like any
// command instead of inside a signal handler.
#pragma once

#include <functional>
#include <memory>

class OrvikTerminationSignals {
public:
    // From now on the first of these signals calls the handler with its
    // number on the GUI thread, in whichever event loop runs (a modal
    // dialog's too).
    explicit OrvikTerminationSignals(std::function<void(int)> handler);
    // The signals get back the dispositions they had before.
    ~OrvikTerminationSignals();
    OrvikTerminationSignals(const OrvikTerminationSignals&) = delete;
    OrvikTerminationSignals& operator=(const OrvikTerminationSignals&) = delete;

    // False when the watch could not be set up; the signals then keep their
    // default of ending the program at once.
    bool IsWatching() const;

    // After the first signal every further one ends the program at once, as
    // it would without the watch. Once the first has been dealt with (the
    // user chose to go on), the next one reaches the handler again.
    void Rearm();

    // Ends the program by the signal, as it would have ended without the
    // watch, so that whoever waits for it sees why it ended.
    [[noreturn]] static void EndBySignal(int signal);

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

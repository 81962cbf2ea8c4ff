// Drives a dialog in its real modal loop, as the program runs it, for tests
// that need the keyboard: only a dialog the window manager has made active
// gets the keys, and a dialog shown through wxTEST_DIALOG never is.
#pragma once

#include "support/gui_test.h"

#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <functional>
#include <utility>

namespace orvik_test {

// Once a modal dialog of type T is on screen with the focus inside it, runs
// the step once; the step may pump events and should end the dialog. A
// dialog still up ten seconds (scaled) later is cancelled and the test fails.
template <typename T> class OrvikModalDriver {
public:
    explicit OrvikModalDriver(std::function<void(T*)> step) : m_step(std::move(step))
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
        m_timer.Start(50);
    }
    ~OrvikModalDriver() { m_timer.Stop(); }
    OrvikModalDriver(const OrvikModalDriver&) = delete;
    OrvikModalDriver& operator=(const OrvikModalDriver&) = delete;

    bool Ran() const { return m_ran; }

private:
    T* FindDialog() const
    {
        for (wxWindow* window : wxTopLevelWindows) {
            if (auto* dialog = dynamic_cast<T*>(window); dialog && dialog->IsModal())
                return dialog;
        }
        return nullptr;
    }

    void Tick()
    {
        if (m_running)
            return;
        T* dialog = FindDialog();
        if (!dialog)
            return;
        if (m_ran) {
            if (++m_ticks_after * 50 > Scaled(10000)) {
                ADD_FAILURE() << "the dialog stayed up after the test's step";
                dialog->EndModal(wxID_CANCEL);
            }
            return;
        }
        wxWindow* focus = wxWindow::FindFocus();
        const bool ready =
            dialog->IsShownOnScreen() && focus && wxGetTopLevelParent(focus) == dialog;
        if (!ready && ++m_ticks_waiting * 50 < Scaled(10000))
            return;
        if (!ready)
            ADD_FAILURE() << "the dialog never took the focus";
        m_running = true;
        m_step(dialog);
        m_running = false;
        m_ran = true;
    }

    std::function<void(T*)> m_step;
    wxTimer m_timer;
    bool m_running = false;
    bool m_ran = false;
    int m_ticks_waiting = 0;
    int m_ticks_after = 0;
};

} // namespace orvik_test

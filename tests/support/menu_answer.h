// Answers the pop-up menus a window opens, as a user does with the keyboard.
#pragma once

#include <wx/string.h>
#include <wx/timer.h>

#include <source_location>
#include <vector>

class wxMenu;
class wxMenuEvent;
class wxWindow;

namespace orvik_test {

// Records what each menu the window pops up shows and presses the keys it
// was given. A menu runs a loop of its own: keys that a busy X server loses
// are pressed again, and a menu that still does not close is taken down so
// that the test fails instead of waiting for ever.
class MenuAnswer {
public:
    explicit MenuAnswer(wxWindow* window);
    ~MenuAnswer();

    // The keys for the next menu; forgets what the last one showed.
    void Prepare(std::vector<int> keys);
    // Whether the menu opened since Prepare has closed, waiting for it.
    bool WaitClosed(int timeout_ms = 10000,
                    std::source_location where = std::source_location::current());
    // "<label>:<enabled>|" for each item of the last menu.
    const wxString& Shown() const { return m_shown; }

private:
    void OnOpen(wxMenuEvent& event);
    void OnClose(wxMenuEvent& event);
    void OnTimer(wxTimerEvent& event);

    wxWindow* m_window;
    wxTimer m_timer;
    std::vector<int> m_keys;
    wxString m_shown;
    wxMenu* m_open_menu = nullptr;
    bool m_closed = false;
    int m_presses = 0;
};

} // namespace orvik_test

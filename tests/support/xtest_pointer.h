// The pointer moved and its button pressed through XTest from any thread.
#pragma once

#include <wx/gdicmn.h>

#include <dlfcn.h>

#include <chrono>
#include <thread>

namespace orvik_test {

// Moves the pointer and presses its button through XTest from any thread, on
// an X connection of its own: a drag runs a nested event loop that nothing
// queued on the GUI thread gets into. The library comes with wxWidgets'
// own event simulator, so it is looked up rather than linked.
class XTestPointer {
public:
    XTestPointer()
    {
        m_open = reinterpret_cast<OpenFn>(dlsym(RTLD_DEFAULT, "XOpenDisplay"));
        m_close = reinterpret_cast<CloseFn>(dlsym(RTLD_DEFAULT, "XCloseDisplay"));
        m_flush = reinterpret_cast<CloseFn>(dlsym(RTLD_DEFAULT, "XFlush"));
        m_motion = reinterpret_cast<MotionFn>(dlsym(RTLD_DEFAULT, "XTestFakeMotionEvent"));
        m_button = reinterpret_cast<ButtonFn>(dlsym(RTLD_DEFAULT, "XTestFakeButtonEvent"));
        if (m_open && m_close && m_flush && m_motion && m_button)
            m_display = m_open(nullptr);
    }
    ~XTestPointer()
    {
        if (m_display)
            m_close(m_display);
    }
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;

    bool IsOk() const { return m_display != nullptr; }
    void Move(const wxPoint& point)
    {
        m_motion(m_display, -1, point.x, point.y, 0);
        m_flush(m_display);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    // Presses or releases the left button, then waits as long as a hand
    // would before the next move.
    void Button(bool press, int pause_ms = 150)
    {
        m_button(m_display, 1, press ? 1 : 0, 0);
        m_flush(m_display);
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    }

private:
    using OpenFn = void* (*)(const char*);
    using CloseFn = int (*)(void*);
    using MotionFn = int (*)(void*, int, int, int, unsigned long);
    using ButtonFn = int (*)(void*, unsigned int, int, unsigned long);

    OpenFn m_open = nullptr;
    CloseFn m_close = nullptr;
    CloseFn m_flush = nullptr;
    MotionFn m_motion = nullptr;
    ButtonFn m_button = nullptr;
    void* m_display = nullptr;
};

} // namespace orvik_test

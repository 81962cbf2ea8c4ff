// Test runner for the window tests: a real wx application on the display
// that xvfb-run provides. The application is started without its main loop;
// tests pump events themselves.
#include "app/app.h"
#include "support/gui_test.h"
#include "support/test_env.h"

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The program's own application class, so that tests can start the program
// inside this process (OrvikApp::StartUp) and end it (OrvikApp::ShutDown).
class OrvikTestApp : public OrvikApp {
public:
    bool OnInit() override { return true; }
    int OnExit() override
    {
        ShutDown();
        return 0;
    }
};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}

// A message box that no test expects fails that test at once instead of
// waiting for an answer that never comes. Hooks registered later, as the
// ones of wxTEST_DIALOG, are asked first.
class FailOnUnexpectedMessage : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        auto* message = dynamic_cast<wxMessageDialog*>(dialog);
        if (!message)
            return wxID_NONE;
        ADD_FAILURE() << "unexpected message box: " << message->GetMessage().utf8_str().data();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(OrvikTestApp);
// wxIMPLEMENT_APP defines wxGetApp(); nothing here needs it.
[[maybe_unused]] static auto* const kUseGetApp = &wxGetApp;

namespace orvik_test {

void PumpEvents(int milliseconds)
{
    wxStopWatch watch;
    do {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(5);
    } while (watch.Time() < milliseconds);
}

bool WaitUntilShownAndActive(wxTopLevelWindow* window, std::source_location where)
{
    return WaitUntil(
        "the window \"" + window->GetTitle().utf8_string() + "\" on screen and active",
        [window] { return window->IsShownOnScreen() && window->IsActive(); }, 10000,
        [] { PumpEvents(5); }, where);
}

wxPoint TabCentre(wxBookCtrlBase* book, int index)
{
    const wxSize size = book->GetClientSize();
    for (int y = 2; y < size.y; y += 2) {
        int first = -1;
        int last = -1;
        for (int x = 0; x < size.x; ++x) {
            long flags = 0;
            if (book->HitTest(wxPoint(x, y), &flags) == index &&
                (flags & wxBK_HITTEST_ONPAGE) == 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first >= 0)
            return book->ClientToScreen(wxPoint((first + last) / 2, y));
    }
    return wxDefaultPosition;
}

void DragWithPointer(const wxPoint& from, const wxPoint& to)
{
    wxUIActionSimulator sim;
    sim.MouseMove(from);
    PumpEvents(50);
    sim.MouseDown();
    PumpEvents(50);
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step) {
        sim.MouseMove(from + (to - from) * step / kSteps);
        PumpEvents(20);
    }
    sim.MouseUp();
    PumpEvents(100);
}

// Moves the pointer to a screen point as a hand does, and opens a connection
// of its own for the XTest events that wxUIActionSimulator cannot send, with
// the pointer there already; null without a display.
static Display* PointerConnectionAt(const wxPoint& at)
{
    wxUIActionSimulator sim;
    sim.MouseMove(at);
    PumpEvents(50);
    Display* display = XOpenDisplay(nullptr);
    // The move again on this connection, so that nothing sent on it can
    // overtake the move.
    if (display)
        XTestFakeMotionEvent(display, -1, at.x, at.y, CurrentTime);
    return display;
}

void DoubleClickAt(const wxPoint& at)
{
    Display* display = PointerConnectionAt(at);
    if (!display)
        return;
    for (int click = 0; click < 2; ++click) {
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
    }
    XSync(display, False);
    XCloseDisplay(display);
}

void TurnWheel(const wxPoint& at, int notches)
{
    // wxUIActionSimulator has no wheel: X's buttons 4 and 5 are its notches.
    Display* display = PointerConnectionAt(at);
    if (!display)
        return;
    const unsigned button = notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(notches); ++i) {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XSync(display, False);
        PumpEvents(50);
    }
    XCloseDisplay(display);
    PumpEvents(50);
}

namespace {

// Where the left-button presses that reached a window landed, in its client
// coordinates; the window handles each as it would anyway.
class PressWatch {
public:
    explicit PressWatch(wxWindow* window) : m_window(window)
    {
        m_window->Bind(wxEVT_LEFT_DOWN, &PressWatch::OnPress, this);
        m_window->Bind(wxEVT_LEFT_DCLICK, &PressWatch::OnPress, this);
    }
    ~PressWatch()
    {
        m_window->Unbind(wxEVT_LEFT_DOWN, &PressWatch::OnPress, this);
        m_window->Unbind(wxEVT_LEFT_DCLICK, &PressWatch::OnPress, this);
    }
    PressWatch(const PressWatch&) = delete;
    PressWatch& operator=(const PressWatch&) = delete;

    std::vector<wxPoint> presses;

private:
    void OnPress(wxMouseEvent& event)
    {
        presses.push_back(event.GetPosition());
        event.Skip();
    }

    wxWindow* m_window;
};

// Which windows of this process any left-button press went to, for the log
// of a click that missed the window it was aimed at.
class AnyPressWatch : public wxEventFilter {
public:
    AnyPressWatch() { wxEvtHandler::AddFilter(this); }
    ~AnyPressWatch() override { wxEvtHandler::RemoveFilter(this); }
    AnyPressWatch(const AnyPressWatch&) = delete;
    AnyPressWatch& operator=(const AnyPressWatch&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK)
            if (auto* window = wxDynamicCast(event.GetEventObject(), wxWindow))
                seen += std::string(seen.empty() ? "" : ", ") + Describe(window);
        return Event_Skip;
    }

    static std::string Describe(const wxWindow* window)
    {
        if (!window)
            return "none";
        return wxString(window->GetClassInfo()->GetClassName()).utf8_string() + " \"" +
               window->GetName().utf8_string() + "\"";
    }

    std::string seen;
};

} // namespace

bool ClickAndWaitFor(wxWindow* window, const std::function<wxPoint()>& aim,
                     const std::function<bool()>& effect, std::source_location where)
{
    PressWatch watch(window);
    AnyPressWatch anywhere;
    constexpr int kTries = 3;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        wxUIActionSimulator sim;
        if (attempt > 1) {
            // Off the window first, so that whatever the resting pointer
            // brought up goes.
            sim.MouseMove(window->GetScreenRect().GetTopLeft() - wxPoint(10, 10));
            PumpEvents(300);
        }
        const wxPoint point = aim();
        const wxPoint on_screen = window->ClientToScreen(point);
        watch.presses.clear();
        anywhere.seen.clear();
        sim.MouseMove(on_screen);
        sim.MouseClick();
        WaitUntil(
            "the click to reach the window",
            [&watch, &effect] { return !watch.presses.empty() || effect(); }, 2000,
            [] { PumpEvents(5); }, where);
        if (effect())
            return true;
        const bool on_target =
            std::any_of(watch.presses.begin(), watch.presses.end(), [point](const wxPoint& press) {
                return std::abs(press.x - point.x) <= 2 && std::abs(press.y - point.y) <= 2;
            });
        if (on_target)
            break;
        std::string seen = "no press reached it";
        if (!watch.presses.empty())
            seen = "its press landed at " + std::to_string(watch.presses.back().x) + "," +
                   std::to_string(watch.presses.back().y);
        const wxPoint pointer = wxGetMousePosition();
        LogTestLine("[ click    ] a click aimed at " + std::to_string(point.x) + "," +
                    std::to_string(point.y) + " of the window (" + std::to_string(on_screen.x) +
                    "," + std::to_string(on_screen.y) + " on screen): " + seen +
                    "; presses went to: " + (anywhere.seen.empty() ? "nothing" : anywhere.seen) +
                    "; the pointer is at " + std::to_string(pointer.x) + "," +
                    std::to_string(pointer.y) + " over " +
                    AnyPressWatch::Describe(wxFindWindowAtPoint(pointer)) + ", the mouse held by " +
                    AnyPressWatch::Describe(wxWindow::GetCapture()) +
                    (attempt < kTries ? "; clicking again" : ""));
    }
    return WaitFor(effect, 10000, where);
}

bool PressAndWaitFor(int key, int modifiers, const std::function<bool()>& effect, int timeout_ms,
                     std::source_location where)
{
    wxUIActionSimulator sim;
    sim.Char(key, modifiers);
    if (WaitFor(effect, timeout_ms / 5, where))
        return true;
    LogTestLine("[ key      ] nothing came of a key pressed at " + std::string(where.file_name()) +
                ":" + std::to_string(where.line()) + "; pressing it again");
    sim.Char(key, modifiers);
    return WaitFor(effect, timeout_ms - timeout_ms / 5, where);
}

bool WaitFor(const std::function<bool()>& condition, int timeout_ms, std::source_location where)
{
    return WaitUntil(
        "the condition", condition, timeout_ms,
        [] {
            wxTheApp->ProcessPendingEvents();
            wxYield();
            wxMilliSleep(5);
        },
        where);
}

void GuiTest::TearDown()
{
    for (wxWindow* window : wxTopLevelWindows)
        window->Destroy();
    PumpEvents(20);
}

} // namespace orvik_test

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    orvik_test::InstallTestEnvironment();
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    wxApp::SetInstance(new OrvikTestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the wx application (no display?)\n");
        return 2;
    }
    if (!wxTheApp->CallOnInit()) {
        wxEntryCleanup();
        return 2;
    }
    wxSetAssertHandler(FailOnAssert);
    FailOnUnexpectedMessage message_guard;
    message_guard.Register();
    delete wxLog::SetActiveTarget(new wxLogStderr);
    const int result = RUN_ALL_TESTS();
    message_guard.Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}

// Helpers for tests that drive real windows under Xvfb.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "support/test_timing.h"

#include <chrono>
#include <functional>
#include <source_location>
#include <utility>

namespace orvik_test {

// Runs the event loop for about the given time.
void PumpEvents(int milliseconds = 50);

// Runs the event loop until the condition holds or the time is up; returns
// whether it held. The time is a bound for a quiet machine, scaled for a busy
// one (Scaled); the log names a wait that gives up by where it was made.
bool WaitFor(const std::function<bool()>& condition, int timeout_ms = 10000,
             std::source_location where = std::source_location::current());

// Waits until a top-level window shown by this process is on screen where
// the window manager placed it and has the keyboard: a click or a key sent
// sooner goes to whatever was there before. True once it is so.
bool WaitUntilShownAndActive(wxTopLevelWindow* window,
                             std::source_location where = std::source_location::current());

// The middle of a notebook's tab, in screen coordinates, found through hit
// tests; wxDefaultPosition when the tab shows nowhere.
wxPoint TabCentre(wxBookCtrlBase* book, int index);

// Presses the left button at one screen point, moves to another in steps as
// a hand does, and releases it there.
void DragWithPointer(const wxPoint& from, const wxPoint& to);

// Double-clicks the left button at a screen point, as a hand does. Both
// clicks go to the X server in one batch, so that it stamps them a moment
// apart however long this process waits for the processor in between; sent
// one by one, a busy machine can part them by more than the double-click
// time, and the window sees two single clicks. The caller waits for the
// double click's effect.
void DoubleClickAt(const wxPoint& at);

// Clicks the left button at a point of a window (in its client coordinates,
// asked anew for each click) and waits until the click's effect holds; true
// once it does. A press that never reaches the window, as an X server starved
// of the processor has been seen to lose one, or that reaches it elsewhere
// than aimed is made again; one that arrived where aimed is never repeated,
// so a click that toggles something stays a single click.
bool ClickAndWaitFor(wxWindow* window, const std::function<wxPoint()>& aim,
                     const std::function<bool()>& effect,
                     std::source_location where = std::source_location::current());

// Presses a key with modifiers and waits until its effect holds; true once
// it does. A key pressed right after typed ones was seen lost now and then
// on its way to a program started apart (the same key pressed later was
// taken): when nothing came of it within a fifth of the bound, it is
// pressed once more.
bool PressAndWaitFor(int key, int modifiers, const std::function<bool()>& effect,
                     int timeout_ms = 25000,
                     std::source_location where = std::source_location::current());

// Turns the mouse wheel at a screen point by whole notches: up for a
// positive count, down for a negative one, as a hand does.
void TurnWheel(const wxPoint& at, int notches);

// Base for GUI tests: closes every top-level window a test left open.
class GuiTest : public testing::Test {
protected:
    void TearDown() override;
};

// Answers a file dialog with a path, for wxTEST_DIALOG.
// GTK's file chooser takes a chosen path only once it has loaded the folder,
// which happens in the event loop.
class ChooseFile : public wxExpectModalBase<wxFileDialog> {
public:
    explicit ChooseFile(const wxString& path) : m_path(path) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        dialog->SetPath(m_path);
        WaitFor([dialog] {
            wxArrayString paths;
            dialog->GetPaths(paths);
            return !paths.empty() && !paths[0].empty();
        });
        return wxID_OK;
    }

private:
    wxString m_path;
};

// Hands a modal dialog of type T, shown as the program shows it, to the
// test's function, then ends it with `answer`.
template <typename T> class DriveModal : public wxExpectModalBase<T, DriveModal<T>> {
public:
    explicit DriveModal(std::function<void(T*)> drive, int answer = wxID_CANCEL)
        : m_drive(std::move(drive)), m_answer(answer)
    {
    }

protected:
    int OnInvoked(T* dialog) const override
    {
        m_drive(dialog);
        return m_answer;
    }

private:
    std::function<void(T*)> m_drive;
    int m_answer;
};

// Registered by a fixture, it cancels any dialog no expectation answers
// (message boxes, file and other dialogs), which would otherwise wait for a
// user that never comes, and fails the test.
class CancelUnexpectedDialogs : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        wxString text = dialog->GetTitle();
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            text = box->GetMessage();
        ADD_FAILURE() << "unexpected dialog: " << text.utf8_string();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// Answers a message box and keeps its text and caption for the test.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
public:
    ExpectMessage(int answer, wxString* message = nullptr, wxString* caption = nullptr)
        : m_answer(answer), m_message(message), m_caption(caption)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        if (m_message)
            *m_message = dialog->GetMessage();
        if (m_caption)
            *m_caption = dialog->GetCaption();
        return m_answer;
    }

private:
    int m_answer;
    wxString* m_message;
    wxString* m_caption;
};

} // namespace orvik_test

/*
 * GUI tests, built on the GuiTest fixture, for OrvikMessageBox and the window helpers. For each
 * call, wxTEST_DIALOG expects one modal wxMessageDialog and presses a chosen button, so the tests
 * check how button ids turn into answer codes. The helper tests cover adding a big icon to a
 * frame's bundle, reading a frame's placement, and ShellOpen handing paths to a recording
 * launcher.
 */
#include "platform/message_box.h"
#include "platform/window.h"

#include "support/gui_test.h"
#include "support/recording_launcher.h"

#include <wx/frame.h>
#include <wx/icon.h>
#include <wx/iconbndl.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>

using orvik_test::GuiTest;

namespace {

// A blank size-by-size bitmap is enough, because the bundle checks look only at icon sizes.
wxIcon SquareIcon(int size)
{
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(size, size));
    return icon;
}

} // namespace

class MessageBoxTest : public GuiTest {};

// The expected answers follow wxMessageBox: wxID_YES gives wxYES, wxID_NO gives wxNO, wxID_CANCEL
// gives wxCANCEL and wxID_OK gives wxOK.
TEST_F(MessageBoxTest, ReturnsTheAnswerAsWxMessageBoxDoes)
{
    const struct {
        long style;
        int button;
        int expected;
    } cases[] = {
        {wxYES_NO | wxICON_QUESTION, wxID_YES, wxYES}, {wxYES_NO | wxICON_QUESTION, wxID_NO, wxNO},
        {wxYES_NO | wxCANCEL, wxID_CANCEL, wxCANCEL},  {wxOK | wxICON_ERROR, wxID_OK, wxOK},
        {wxOK | wxCANCEL, wxID_CANCEL, wxCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        int answer = 0;
        // The assignment runs inside the macro, while the expected dialog is answered with
        // c.button.
        wxTEST_DIALOG(answer = OrvikMessageBox("Question?", "Orvik Lum", c.style),
                      wxExpectModal<wxMessageDialog>(c.button));
        EXPECT_EQ(answer, c.expected);
    }
}

TEST_F(MessageBoxTest, ShowsOverItsParent)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Parent");
    frame->Show();
    int answer = 0;
    wxTEST_DIALOG(answer = OrvikMessageBox("Message", "Orvik Lum", wxOK, frame),
                  wxExpectModal<wxMessageDialog>(wxID_OK).Describe("message over a frame"));
    EXPECT_EQ(answer, wxOK);
}

class WindowHelpersTest : public GuiTest {};

TEST_F(WindowHelpersTest, BigIconIsAddedToATopLevelWindowOnly)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Icons");
    frame->SetIcon(SquareIcon(16));

    SetWindowBigIcon(frame, wxIcon()); // not valid: nothing happens
    EXPECT_EQ(frame->GetIcons().GetIconCount(), 1u);

    // The 32-pixel icon is added next to the existing 16-pixel one rather than replacing it,
    // giving two icons.
    SetWindowBigIcon(frame, SquareIcon(32));
    const wxIconBundle icons = frame->GetIcons();
    EXPECT_EQ(icons.GetIconCount(), 2u);
    EXPECT_TRUE(icons.GetIconOfExactSize(16).IsOk());
    EXPECT_TRUE(icons.GetIconOfExactSize(32).IsOk());

    auto* panel = new wxPanel(frame);
    // Neither call has an expectation, so these lines only require that they return without
    // crashing.
    SetWindowBigIcon(panel, SquareIcon(32)); // not top-level: ignored
    SetWindowBigIcon(nullptr, SquareIcon(32));
}

TEST_F(WindowHelpersTest, PlacementGivesTheWindowsRectangle)
{
    // The 7 and (1, 2, 3, 4) values are sentinels. They show that a null window returns false and
    // leaves the outputs as they were.
    wxPoint maximised(7, 7);
    wxPoint minimised(7, 7);
    wxRect restored(1, 2, 3, 4);
    EXPECT_FALSE(GetWindowPlacementInfo(nullptr, &maximised, &minimised, &restored));
    EXPECT_EQ(maximised, wxPoint(7, 7));
    EXPECT_EQ(restored, wxRect(1, 2, 3, 4));

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Placement", wxPoint(40, 50), wxSize(320, 240));
    frame->Show();
    // The window manager places and maps the frame in its own time.
    ASSERT_TRUE(orvik_test::WaitFor([frame] {
        return frame->IsShownOnScreen() && frame->GetSize() == wxSize(320, 240);
    }));
    // Lets pending events settle after the frame is mapped, before its placement is read.
    orvik_test::PumpEvents(50);
    ASSERT_TRUE(GetWindowPlacementInfo(frame, &maximised, &minimised, &restored));
    // For a frame that has never been maximised or minimised, those positions come back as (0, 0)
    // and (-1, -1). The restored rectangle equals the frame's current one.
    EXPECT_EQ(maximised, wxPoint(0, 0));
    EXPECT_EQ(minimised, wxPoint(-1, -1));
    EXPECT_EQ(restored, frame->GetRect());
    EXPECT_EQ(restored.GetSize(), wxSize(320, 240));
    // Null output pointers are accepted.
    EXPECT_TRUE(GetWindowPlacementInfo(frame, nullptr, nullptr, nullptr));
}

TEST_F(WindowHelpersTest, ShellOpenOpensThePathWithTheLauncher)
{
    orvik_test::RecordingLauncher fake;
    ShellOpen(nullptr, "/tmp/a folder");
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Owner");
    ShellOpen(frame, "/tmp/file.nsi");
    // No SetLauncher call appears here, yet both ShellOpen calls are recorded by fake. One call
    // has a null owner and one a frame, and both paths arrive unchanged and in order, with no URL
    // opened.
    ASSERT_EQ(fake.files.size(), 2u);
    EXPECT_EQ(fake.files[0], "/tmp/a folder");
    EXPECT_EQ(fake.files[1], "/tmp/file.nsi");
    EXPECT_TRUE(fake.urls.empty());
}

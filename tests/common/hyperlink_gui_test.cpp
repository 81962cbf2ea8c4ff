/*
 * These tests drive three OrvikHyperlink controls in a real shown frame with simulated mouse and
 * keyboard input, then poll with WaitFor until the event loop has acted. The first link's address
 * differs from its label, the second has no address, and the third gets the orange style. A
 * RecordingLauncher member collects each address the links ask to open and can be set to fail.
 * Message boxes are answered through wxTEST_DIALOG with ExpectMessageBox, which copies caption,
 * message and style into a ShownBox.
 */
#include "common/hyperlink.h"

#include "support/gui_test.h"
#include "support/recording_launcher.h"
#include "support/screenshot.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/testing.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <vector>

using orvik_test::PumpEvents;
using orvik_test::WaitFor;

namespace {

// Answers the message box with OK and keeps what it showed.
struct ShownBox {
    wxString caption;
    wxString message;
    long style = 0;
    // This is set only once a message dialog has been seen, so tests can WaitFor it inside the
    // wxTEST_DIALOG block.
    bool shown = false;
};

class ExpectMessageBox : public wxExpectModalBase<wxDialog, ExpectMessageBox> {
public:
    explicit ExpectMessageBox(ShownBox* box) : m_box(box) {}

protected:
    int OnInvoked(wxDialog* dialog) const override
    {
        // A dialog that is not a message dialog is answered with wxID_NONE and leaves the ShownBox
        // untouched, so shown stays false.
        auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        if (box == nullptr)
            return wxID_NONE;
        m_box->caption = box->GetCaption();
        m_box->message = box->GetMessage();
        m_box->style = box->GetMessageDialogStyle();
        m_box->shown = true;
        return wxID_OK;
    }

private:
    ShownBox* m_box;
};

// On failure this returns a marker text rather than an empty string, so a failed comparison shows
// whether the clipboard could not be opened or held no text.
wxString ClipboardText()
{
    wxClipboardLocker lock;
    if (!lock)
        return "<clipboard not open>";
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data))
        return "<no text>";
    return data.GetText();
}

const char kAddress[] = "https://orvik.tamsel.example/about?a=1&b=2";

class HyperlinkTest : public orvik_test::GuiTest {
protected:
    // The frame must be shown, raised and active before any simulated input. The pointer is then
    // parked off every link, so that no link starts out hovered.
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "Links", wxPoint(40, 40), wxSize(420, 200));
        auto* panel = new wxPanel(m_frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        m_link = new OrvikHyperlink(panel, wxID_ANY, "Orvik Lum on the web", wxDefaultPosition,
                                    wxDefaultSize, 0, wxASCII_STR(wxStaticTextNameStr), kAddress);
        // No address argument is given, so this link takes its label as its address, as
        // EmptyAddressUsesTheLabel checks.
        m_plain = new OrvikHyperlink(panel, wxID_ANY, "https://label.example/");
        m_orange =
            new OrvikHyperlink(panel, wxID_ANY, "Orange link", wxDefaultPosition, wxDefaultSize, 0,
                               wxASCII_STR(wxStaticTextNameStr), "https://orange.example/");
        StyleOrangeLink(m_orange, true);
        sizer->Add(m_link, 0, wxALL, 20);
        sizer->Add(m_plain, 0, wxALL, 20);
        sizer->Add(m_orange, 0, wxALL, 20);
        panel->SetSizer(sizer);
        m_frame->Show();
        m_frame->Raise();
        ASSERT_TRUE(orvik_test::WaitUntilShownAndActive(m_frame));
        MoveAway();
    }

    // The UI simulator works in screen coordinates, so the client centre is converted with
    // ClientToScreen.
    static wxPoint Centre(wxWindow* window)
    {
        const wxSize size = window->GetClientSize();
        return window->ClientToScreen(wxPoint(size.x / 2, size.y / 2));
    }

    // Off every link, inside the frame.
    void MoveAway()
    {
        // The frame is 420 wide, and each link sits inside a 20-pixel sizer border. A point 5
        // pixels down and 400 across is therefore inside the frame but over no link.
        m_sim.MouseMove(m_frame->ClientToScreen(wxPoint(400, 5)));
        PumpEvents(100);
    }

    // The link sets its cursor only on entering, so the cursor tells that the
    // pointer arrived.
    void Hover(OrvikHyperlink* link)
    {
        m_sim.MouseMove(Centre(link));
        ASSERT_TRUE(WaitFor([link] { return link->GetCursor().IsOk(); }));
    }

    void Leave(OrvikHyperlink* link)
    {
        MoveAway();
        // Waiting for the cursor to be reset shows that the link handled the pointer leaving,
        // before the test reads colours or fonts.
        ASSERT_TRUE(WaitFor([link] { return !link->GetCursor().IsOk(); }));
    }

    void Click(OrvikHyperlink* link)
    {
        m_sim.MouseMove(Centre(link));
        // Pumping between the move and the click lets the link see the pointer arrive first, as a
        // real click would.
        PumpEvents(50);
        m_sim.MouseClick();
    }

    orvik_test::RecordingLauncher m_launcher;
    wxUIActionSimulator m_sim;
    wxFrame* m_frame = nullptr;
    OrvikHyperlink* m_link = nullptr;
    OrvikHyperlink* m_plain = nullptr;
    OrvikHyperlink* m_orange = nullptr;
};

} // namespace

TEST_F(HyperlinkTest, NewLinkLooksLikeALink)
{
    EXPECT_EQ(m_link->GetURL(), kAddress);
    EXPECT_EQ(m_link->GetToolTipText(), kAddress);
    EXPECT_EQ(m_link->GetLinkColour(), wxColour("BLUE"));
    EXPECT_EQ(m_link->GetVisitedColour(), wxColour("VIOLET"));
    EXPECT_TRUE(m_link->GetVisitedColour().IsOk());
    EXPECT_FALSE(m_link->GetHoverColour().IsOk());
    EXPECT_EQ(m_link->GetForegroundColour(), wxColour("BLUE"));
    EXPECT_TRUE(m_link->GetFont().GetUnderlined());
    EXPECT_FALSE(m_link->IsVisited());
    EXPECT_TRUE(m_link->AcceptsFocus());
    m_link->SetFocus();
    ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == m_link; }));
    // A real Tab key: the link is in the keyboard focus chain.
    m_sim.Char(WXK_TAB);
    EXPECT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == m_plain; }));
}

TEST_F(HyperlinkTest, AFocusedLinkShowsItsFocusAndOpensOnReturnOrSpace)
{
    m_orange->SetFocus();
    ASSERT_TRUE(WaitFor([this] { return m_orange->HasFocus(); }));
    // The link's image is taken while another control has focus, then again once it is focused.
    // The two must differ, so focus is drawn visibly.
    const wxImage unfocused = orvik_test::WindowImage(m_link);
    m_link->SetFocus();
    ASSERT_TRUE(WaitFor([this] { return m_link->HasFocus(); }));
    const wxImage focused = orvik_test::WindowImage(m_link);
    ASSERT_TRUE(unfocused.IsOk() && focused.IsOk());
    EXPECT_FALSE(orvik_test::SameImages(unfocused, focused));

    // Each of the three keys must add one more launch of the same address. The count taken before
    // each key tells the new launch apart from the earlier ones.
    for (int key : {WXK_RETURN, WXK_SPACE, WXK_NUMPAD_ENTER}) {
        const size_t opened = m_launcher.urls.size();
        m_sim.Char(key);
        ASSERT_TRUE(WaitFor([&] { return m_launcher.urls.size() > opened; })) << key;
        EXPECT_EQ(kAddress, m_launcher.urls.back());
    }
    EXPECT_TRUE(m_link->IsVisited());
    // Other keys do nothing here; Tab still moves on.
    const size_t opened = m_launcher.urls.size();
    // Neither 'a' nor Tab may launch anything: the launch count stays at the value taken above.
    m_sim.Char('a');
    m_sim.Char(WXK_TAB);
    EXPECT_TRUE(WaitFor([this] { return m_plain->HasFocus(); }));
    EXPECT_EQ(opened, m_launcher.urls.size());
}

TEST_F(HyperlinkTest, EmptyAddressUsesTheLabel)
{
    EXPECT_EQ(m_plain->GetURL(), "https://label.example/");
    EXPECT_EQ(m_plain->GetToolTipText(), "https://label.example/");
}

TEST_F(HyperlinkTest, WithoutHoverEffectsOnlyTheCursorChanges)
{
    EXPECT_FALSE(m_link->GetCursor().IsOk());
    Hover(m_link);
    EXPECT_EQ(m_link->GetForegroundColour(), wxColour("BLUE"));
    EXPECT_TRUE(m_link->GetFont().GetUnderlined());
    Leave(m_link);
    EXPECT_EQ(m_link->GetForegroundColour(), wxColour("BLUE"));
    EXPECT_TRUE(m_link->GetFont().GetUnderlined());
}

TEST_F(HyperlinkTest, HoverEffectsChangeColourAndUnderline)
{
    m_link->SetHoverColour(*wxRED);
    m_link->SetHoverEffects(true);
    m_link->SetHoverUnderline(true);
    m_link->SetUnderline(false);
    // UpdateLink applies the new settings at once, so the font has already dropped its underline
    // before any hover.
    m_link->UpdateLink(true);
    EXPECT_FALSE(m_link->GetFont().GetUnderlined());

    Hover(m_link);
    EXPECT_EQ(m_link->GetForegroundColour(), *wxRED);
    EXPECT_TRUE(m_link->GetFont().GetUnderlined());

    Leave(m_link);
    EXPECT_EQ(m_link->GetForegroundColour(), wxColour("BLUE"));
    EXPECT_FALSE(m_link->GetFont().GetUnderlined());
}

TEST_F(HyperlinkTest, OrangeLinkOnWhiteIsBoldInEveryState)
{
    const wxColour orange(255, 153, 0);
    EXPECT_EQ(m_orange->GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(m_orange->GetForegroundColour(), orange);
    EXPECT_EQ(m_orange->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_FALSE(m_orange->GetFont().GetUnderlined());
    // The bold text must not be clipped to the size of the normal text.
    EXPECT_GE(m_orange->GetSize().x, m_orange->GetTextExtent(m_orange->GetLabel()).x);

    Hover(m_orange);
    EXPECT_EQ(m_orange->GetForegroundColour(), orange);
    EXPECT_TRUE(m_orange->GetFont().GetUnderlined());
    EXPECT_EQ(m_orange->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);

    Leave(m_orange);
    EXPECT_FALSE(m_orange->GetFont().GetUnderlined());
    EXPECT_EQ(m_orange->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
}

TEST_F(HyperlinkTest, LeftClickOpensTheAddressAndMarksItVisited)
{
    m_link->SetHoverColour(*wxRED);
    m_link->SetHoverEffects(true);
    Click(m_link);
    ASSERT_TRUE(WaitFor([this] { return m_link->IsVisited(); }));
    ASSERT_EQ(m_launcher.urls.size(), 1u);
    EXPECT_EQ(m_launcher.urls[0], kAddress);
    // The address goes to the launcher's address list, and nothing is opened as a file.
    EXPECT_TRUE(m_launcher.files.empty());

    // Once visited, leaving shows the visited colour, not the link colour.
    Leave(m_link);
    EXPECT_EQ(m_link->GetForegroundColour(), wxColour("VIOLET"));
}

TEST_F(HyperlinkTest, FailedOpenShowsTheErrorAndStaysUnvisited)
{
    // With this set, the launcher reports failure to the link. The link must then show an error
    // box and must not mark itself visited.
    m_launcher.succeed = false;
    ShownBox box;
    // The wait stays inside the block, so the box has been shown and answered before wxTEST_DIALOG
    // checks that its expectation was used. Describe names the expected dialog in a failure
    // report.
    wxTEST_DIALOG(
        {
            Click(m_link);
            WaitFor([&box] { return box.shown; });
        },
        ExpectMessageBox(&box).Describe("Hyperlink Error"));

    EXPECT_EQ(box.caption, "Hyperlink Error");
    EXPECT_EQ(box.message, "Error loading the web browser.\n"
                           "A default web browser may not be installed or properly setup.\n\n"
                           "Right 'click' on link and left click on \"Copy\".\n"
                           "Paste location into the address bar of your browser.");
    // Only the button and icon bits are compared, so other style flags on the box do not matter.
    EXPECT_EQ(box.style & (wxOK | wxICON_MASK), wxOK | wxICON_ERROR);
    EXPECT_EQ(m_launcher.urls.size(), 1u);
    EXPECT_FALSE(m_link->IsVisited());
    EXPECT_EQ(m_link->GetForegroundColour(), wxColour("BLUE"));
}

TEST_F(HyperlinkTest, ARefusedAddressIsReportedAsRefused)
{
    // None of these addresses may reach the launcher, which is why urls must still be empty after
    // the loop. Each address is reported in the refusal message exactly as it was set.
    for (const wxString address : {"file:///etc/passwd", "javascript:alert(1)", "-x"}) {
        m_link->SetURL(address);
        ShownBox box;
        wxTEST_DIALOG(
            {
                Click(m_link);
                WaitFor([&box] { return box.shown; });
            },
            ExpectMessageBox(&box).Describe("Hyperlink Error"));
        EXPECT_EQ(box.message, "The address \"" + address +
                                   "\" was not opened: only http and https web addresses are.");
        EXPECT_EQ(box.caption, "Hyperlink Error");
        EXPECT_FALSE(m_link->IsVisited());
    }
    EXPECT_TRUE(m_launcher.urls.empty());
}

TEST_F(HyperlinkTest, SetUrlChangesClickTooltipAndCopy)
{
    // The blanks and quotes must come through unchanged in the tooltip, the launch and the
    // clipboard copy.
    const wxString address = "https://new.example/path with blanks?q=\"x\"";
    m_link->SetURL(address);
    EXPECT_EQ(m_link->GetToolTipText(), address);

    Click(m_link);
    ASSERT_TRUE(WaitFor([this] { return !m_launcher.urls.empty(); }));
    EXPECT_EQ(m_launcher.urls[0], address);

    // The popup menu would block; its only item sends this command.
    wxCommandEvent copy(wxEVT_MENU, ID_HYPERLINK_COPY);
    // The command goes straight to the link's own event handler, the same way its menu item would
    // deliver it.
    copy.SetEventObject(m_link);
    m_link->GetEventHandler()->ProcessEvent(copy);
    EXPECT_EQ(ClipboardText(), address);
}

// ParseColour reads the digits two positions at a time. A G ends the number of its pair, and the
// table expects the rest of that pair to be used up. For example, "#G0A0B0" gives red 0, then A0
// is 160 and B0 is 176. In "#AG1010" red stops after A, so it is 10. In "#FFF", blue's pair is
// missing and counts 0, while green's lone F is 15.
TEST(ParseColour, ReadsHexPairsUpToTheFirstNonHexDigit)
{
    const struct {
        const char* text;
        unsigned char red, green, blue;
    } cases[] = {
        {"#FF9900", 255, 153, 0},
        {"ff9900", 255, 153, 0},
        {"# FF 99 00", 255, 153, 0},
        {"#0A0B0C", 10, 11, 12},
        {"#G0A0B0", 0, 160, 176}, // "G" ends the red number at once
        {"#AG1010", 10, 16, 16},  // ... or after its first digit
        {"#FFF", 255, 15, 0},     // a missing digit is nothing, a missing pair 0
        {"", 0, 0, 0},
        {"#zz12xx34yy56", 0x12, 0x34, 0x56},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseColour(c.text), wxColour(c.red, c.green, c.blue)) << c.text;
    }
}

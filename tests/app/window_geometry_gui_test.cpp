// Stored window geometry comes back usable and on the screen: the main frame
// and the preferences dialog, from a transient size or another screen set-up.
#include "app/frame_layout.h"
#include "common/command_ids.h"
#include "common/window_placement.h"
#include "prefs/preference_keys.h"
#include "prefs/preferences_dialog.h"

#include "support/program_test.h"

#include <wx/config.h>
#include <wx/display.h>
#include <wx/laywin.h>

#include <algorithm>

using orvik_test::ProgramTest;

namespace {

// Client area of display 0, meaning the screen minus areas the desktop reserves. Every on-screen
// check in this file compares against this one display.
wxRect ScreenArea()
{
    return wxDisplay(0u).GetClientArea();
}

// Notes where the preferences dialog stands and cancels it.
class NotePreferencesRect : public wxExpectModalBase<OrvikPreferencesDlg, NotePreferencesRect> {
public:
    // The caller's wxRect must outlive the dialog run, because OnInvoked writes through this
    // pointer.
    explicit NotePreferencesRect(wxRect* rect) : m_rect(rect) {}

protected:
    int OnInvoked(OrvikPreferencesDlg* dialog) const override
    {
        *m_rect = dialog->GetRect();
        // Cancelling closes the dialog without accepting any change, once its rectangle has been
        // noted.
        return wxID_CANCEL;
    }

private:
    wxRect* m_rect;
};

} // namespace

TEST_F(ProgramTest, StoredFrameGeometryComesBackUsableAndOnScreen)
{
    // Each stored rectangle breaks a different rule. The first, at -202,-73, is 184 by 82, so it
    // must be both enlarged to kMinFrameSize and moved onto the screen. The second lies wholly
    // past the screen. The third, at 9000 by 9000, must be shrunk to fit.
    const struct {
        const char* what;
        wxRect stored;
    } cases[] = {
        {"saved while tiny and off the top left", wxRect(-202, -73, 184, 82)},
        {"from a larger screen to the right", wxRect(3000, 2000, 900, 700)},
        {"larger than this screen", wxRect(10, 10, 9000, 9000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(nullptr, Start());
        Stop();
        // The keys are written after Stop, so any geometry the first run saved on exit is
        // overwritten, and the next Start reads these values.
        wxConfigBase* config = CreateConfigStore();
        config->Write("/MainFrame/x", static_cast<long>(c.stored.x));
        config->Write("/MainFrame/y", static_cast<long>(c.stored.y));
        config->Write("/MainFrame/w", static_cast<long>(c.stored.width));
        config->Write("/MainFrame/h", static_cast<long>(c.stored.height));
        // Set(nullptr) detaches the global store and returns it. Deleting it ends that store
        // before the next Start reads the settings back.
        delete wxConfigBase::Set(nullptr);

        OrvikFrame* frame = Start();
        ASSERT_NE(nullptr, frame);
        const wxRect rect = frame->GetRect();
        EXPECT_GE(rect.width, kMinFrameSize.x);
        EXPECT_GE(rect.height, kMinFrameSize.y);
        // Contains needs the whole rectangle inside the client area, not just its corner.
        EXPECT_TRUE(ScreenArea().Contains(rect))
            << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
        // Nor can the user make it smaller than that.
        frame->SetSize(wxSize(100, 50));
        // The resize is requested below the minimum size, and events are pumped so the frame can
        // enforce its limit before the width is read.
        orvik_test::PumpEvents(100);
        EXPECT_GE(frame->GetSize().x, kMinFrameSize.x);
        Stop();
    }
}

namespace {

// The panes and the documents' area of the frame all fit inside it, the
// documents with their room.
void ExpectPanesFit(OrvikFrame* frame)
{
    const wxSize area = frame->GetClientSize();
    const wxRect design = frame->GetDesignPlatePane()->GetRect();
    const wxRect compile = frame->GetCompilePlatePane()->GetRect();
    const wxRect documents = frame->GetClientWindow()->GetRect();
    for (const wxRect& pane : {design, compile, documents}) {
        EXPECT_GE(pane.width, 0);
        EXPECT_GE(pane.height, 0);
        // wxRect(area) starts at 0,0, and the panes' rectangles are relative to the frame's client
        // area. Each pane must therefore lie wholly inside that area.
        EXPECT_TRUE(wxRect(area).Contains(pane))
            << pane.x << "," << pane.y << " " << pane.width << "x" << pane.height;
    }
    EXPECT_GE(documents.width, kDocumentsMinWidth);
    EXPECT_GE(documents.height, kDocumentsMinHeight);
}

// The stored pane sizes: what the exit wrote is never negative, nor more
// than the frame it was written from.
void ExpectStoredPanesFit()
{
    // Passing false means no store is created here, so a null result means none was left after the
    // frame closed.
    wxConfigBase* config = wxConfigBase::Get(false);
    ASSERT_NE(nullptr, config);
    // The default of -1 makes a missing key fail the checks below, which need values of at least
    // 0.
    const long frame_w = config->ReadLong("/MainFrame/w", -1);
    const long frame_h = config->ReadLong("/MainFrame/h", -1);
    for (const char* key : {"/DesignPlate/w", "/DesignPlate/h", "/CompilePlate/w"}) {
        const long value = config->ReadLong(key, -1);
        EXPECT_GE(value, 0) << key;
        // The larger frame side is a loose bound shared by all three keys. The tighter per-key
        // limits follow below.
        EXPECT_LE(value, std::max(frame_w, frame_h)) << key;
    }
    const long compile_h = config->ReadLong("/CompilePlate/h", -1);
    EXPECT_GE(compile_h, 0);
    // The Compile Plate may be at most the frame's stored height minus kDocumentsMinHeight,
    // leaving the documents area its room. The Design Plate width is limited by kDocumentsMinWidth
    // in the same way.
    EXPECT_LE(compile_h, frame_h - kDocumentsMinHeight);
    EXPECT_LE(config->ReadLong("/DesignPlate/w", -1), frame_w - kDocumentsMinWidth);
}

} // namespace

TEST_F(ProgramTest, StoredPaneSizesAreFittedToTheFrame)
{
    const struct {
        const char* what;
        long design_w;
        long compile_h;
    } cases[] = {
        {"from a bigger screen", 1500, 900},
        {"negative", -100, -80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wxConfigBase* config = CreateConfigStore();
        config->Write("/Preferences/CheckIfDefaultEditor", 0L);
        config->Write("/MainFrame/x", 0L);
        config->Write("/MainFrame/y", 0L);
        config->Write("/MainFrame/w", 1900L);
        config->Write("/MainFrame/h", 1150L);
        config->Write("/DesignPlate/w", c.design_w);
        config->Write("/CompilePlate/h", c.compile_h);
        delete wxConfigBase::Set(nullptr);

        OrvikFrame* frame = Start();
        ASSERT_NE(nullptr, frame);
        ExpectPanesFit(frame);
        // Closing the frame is what writes the pane sizes, so the stored values are checked after
        // it and before Stop.
        CloseFrame();
        ExpectStoredPanesFit();
        Stop();
    }
}

TEST_F(ProgramTest, ASashDraggedToTheTopOfAFrameThatThenShrinksStoresSaneSizes)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    frame->SetSize(20, 20, 900, 700);
    // The window system may apply a resize later, so the test waits for the exact size before it
    // goes on.
    ASSERT_TRUE(orvik_test::WaitFor([frame] { return frame->GetSize() == wxSize(900, 700); }));
    orvik_test::PumpEvents(100);

    // The Compile Plate's sash, dragged by the pointer to the top.
    const wxRect compile = frame->GetCompilePlatePane()->GetScreenRect();
    // The drag starts two pixels inside the top edge of the Compile Plate pane, half way across.
    const wxPoint sash(compile.x + compile.width / 2, compile.y + 2);
    // The target is five pixels below the top of the client area, in screen coordinates: the
    // frame's screen y plus the client area's offset within the frame.
    const wxPoint top(sash.x, frame->GetClientAreaOrigin().y + frame->GetScreenPosition().y + 5);
    orvik_test::DragWithPointer(sash, top);
    orvik_test::PumpEvents(100);
    // The drag must have taken effect, making the plate taller than 300, before the frame shrinks.
    EXPECT_GT(frame->GetCompilePlatePane()->GetSize().y, 300);
    ExpectPanesFit(frame);

    // At 420 high, the frame is now too short for the dragged plate, so the panes must be fitted
    // again, and what the close stores must fit as well.
    frame->SetSize(wxSize(600, 420));
    ASSERT_TRUE(orvik_test::WaitFor([frame] { return frame->GetSize() == wxSize(600, 420); }));
    orvik_test::PumpEvents(100);
    ExpectPanesFit(frame);
    CloseFrame();
    ExpectStoredPanesFit();
}

TEST_F(ProgramTest, StoredDialogPositionComesBackOnScreen)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    // Each stored position lies far off any screen on both axes, so the dialog must be moved back
    // onto display 0.
    for (const wxPoint stored : {wxPoint(-3000, 9000), wxPoint(99999, -5)}) {
        wxConfigBase::Get()->Write(kPrefDlgX, static_cast<long>(stored.x));
        wxConfigBase::Get()->Write(kPrefDlgY, static_cast<long>(stored.y));
        wxRect rect;
        // The command goes straight to the frame, the same way its Preferences menu item would
        // send it.
        wxCommandEvent command(wxEVT_MENU, ID_PREFERENCES);
        wxTEST_DIALOG(frame->ProcessWindowEvent(command), NotePreferencesRect(&rect));
        // A non-empty rectangle shows that NotePreferencesRect actually ran and recorded where the
        // dialog stood.
        EXPECT_FALSE(rect.IsEmpty());
        EXPECT_TRUE(ScreenArea().Contains(rect))
            << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
    }
}

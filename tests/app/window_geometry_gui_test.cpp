// Stored window geometry comes back usable and on the screen: the main frame
// and the preferences dialog, from a transient size or another screen set-up.
#include "common/command_ids.h"
#include "common/window_placement.h"
#include "prefs/preference_keys.h"
#include "prefs/preferences_dialog.h"

#include "support/program_test.h"

#include <wx/config.h>
#include <wx/display.h>

using orvik_test::ProgramTest;

namespace {

wxRect ScreenArea()
{
    return wxDisplay(0u).GetClientArea();
}

// Notes where the preferences dialog stands and cancels it.
class NotePreferencesRect : public wxExpectModalBase<OrvikPreferencesDlg, NotePreferencesRect> {
public:
    explicit NotePreferencesRect(wxRect* rect) : m_rect(rect) {}

protected:
    int OnInvoked(OrvikPreferencesDlg* dialog) const override
    {
        *m_rect = dialog->GetRect();
        return wxID_CANCEL;
    }

private:
    wxRect* m_rect;
};

} // namespace

TEST_F(ProgramTest, StoredFrameGeometryComesBackUsableAndOnScreen)
{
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
        wxConfigBase* config = CreateConfigStore();
        config->Write("/MainFrame/x", static_cast<long>(c.stored.x));
        config->Write("/MainFrame/y", static_cast<long>(c.stored.y));
        config->Write("/MainFrame/w", static_cast<long>(c.stored.width));
        config->Write("/MainFrame/h", static_cast<long>(c.stored.height));
        delete wxConfigBase::Set(nullptr);

        OrvikFrame* frame = Start();
        ASSERT_NE(nullptr, frame);
        const wxRect rect = frame->GetRect();
        EXPECT_GE(rect.width, kMinFrameSize.x);
        EXPECT_GE(rect.height, kMinFrameSize.y);
        EXPECT_TRUE(ScreenArea().Contains(rect))
            << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
        // Nor can the user make it smaller than that.
        frame->SetSize(wxSize(100, 50));
        orvik_test::PumpEvents(100);
        EXPECT_GE(frame->GetSize().x, kMinFrameSize.x);
        Stop();
    }
}

TEST_F(ProgramTest, StoredDialogPositionComesBackOnScreen)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    for (const wxPoint stored : {wxPoint(-3000, 9000), wxPoint(99999, -5)}) {
        wxConfigBase::Get()->Write(kPrefDlgX, static_cast<long>(stored.x));
        wxConfigBase::Get()->Write(kPrefDlgY, static_cast<long>(stored.y));
        wxRect rect;
        wxCommandEvent command(wxEVT_MENU, ID_PREFERENCES);
        wxTEST_DIALOG(frame->ProcessWindowEvent(command), NotePreferencesRect(&rect));
        EXPECT_FALSE(rect.IsEmpty());
        EXPECT_TRUE(ScreenArea().Contains(rect))
            << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
    }
}

// Check for Updates in the running program, shown modally by the frame's
// command, against a one-connection server on the loopback named through
// ORVIK_UPDATE_URL: answers, every way the exchange fails, hostile replies,
// links handed to the opener, and closing in the middle.
#include "update/update_dialog.h"

#include "common/command_ids.h"
#include "common/hyperlink.h"
#include "prefs/preference_keys.h"
#include "update/fake_http_server.h"
#include "update/update_check.h"

#include "platform/env_guard.h"
#include "support/program_test.h"
#include "support/recording_launcher.h"
#include "support/screenshot.h"
#include "support/test_env.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/display.h>
#include <wx/filefn.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>

#include <chrono>
#include <cstdlib>
#include <functional>

using orvik_test::ExpectMessage;
using orvik_test::OrvikEnvGuard;
using orvik_test::ProgramTest;
using orvik_test::WaitFor;

namespace {

using Clock = std::chrono::steady_clock;

// Runs the dialog the frame's command shows: it is shown for real and
// handed to the test, which ends it by returning.
class DriveUpdate : public wxExpectModalBase<OrvikUpdateDialog, DriveUpdate> {
public:
    explicit DriveUpdate(std::function<void(OrvikUpdateDialog*)> drive) : m_drive(std::move(drive))
    {
    }

protected:
    int OnInvoked(OrvikUpdateDialog* dialog) const override
    {
        dialog->Show();
        m_drive(dialog);
        return wxID_OK;
    }

private:
    std::function<void(OrvikUpdateDialog*)> m_drive;
};

class UpdateTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_NE(nullptr, Start());
        // A compiler that tells its version as makensis does.
        wxConfigBase::Get()->Write(kPrefNsisPath,
                                   Script("makensis", "[ \"$1\" = -VERSION ] && echo v3.08\n"));
        // Limits a test runs out of in a second or two.
        OrvikUpdateTimings timings;
        timings.pause_ms = 0;
        timings.probe_ms = 500;
        timings.http.connect_ms = 800;
        timings.http.idle_ms = 800;
        timings.http.total_ms = 1600;
        SetUpdateTimingsForTests(&timings);
    }
    void TearDown() override
    {
        SetUpdateTimingsForTests(nullptr);
        ProgramTest::TearDown();
    }

    static wxString Script(const std::string& name, const std::string& body)
    {
        const std::string path = orvik_test::TestFolder() + "/bin/" + name;
        EXPECT_TRUE(orvik_test::WriteScript(path, body));
        return wxString::FromUTF8(path);
    }

    static std::string Reply(const std::string& body)
    {
        return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body;
    }

    // Check for Updates, as the menu sends it.
    void CheckForUpdates()
    {
        wxCommandEvent command(wxEVT_MENU, ID_CHECK_FOR_UPDATES);
        GetMainFrame()->ProcessWindowEvent(command);
    }

    // The reply's texts are shown once the second status line is.
    static bool Answered(OrvikUpdateDialog* dialog)
    {
        return WaitFor([dialog] { return dialog->GetSecondStatus()->IsShown(); }, 5000);
    }

    // No proxy of the person running the tests stands before the loopback.
    OrvikEnvGuard m_http_proxy{"http_proxy", std::nullopt};
    OrvikEnvGuard m_all_proxy{"all_proxy", std::nullopt};
    OrvikEnvGuard m_all_proxy_upper{"ALL_PROXY", std::nullopt};
    OrvikEnvGuard m_no_proxy{"no_proxy", std::nullopt};
    OrvikEnvGuard m_no_proxy_upper{"NO_PROXY", std::nullopt};
    OrvikEnvGuard m_address{kUpdateAddressVariable, std::nullopt};
};

// A real click at a point of the window, once its dialog is up.
void Click(wxWindow* window, const wxPoint& where)
{
    wxWindow* top = wxGetTopLevelParent(window);
    WaitFor([top] { return top->IsShownOnScreen(); });
    orvik_test::PumpEvents(100);
    wxUIActionSimulator mouse;
    mouse.MouseMove(window->ClientToScreen(where));
    orvik_test::PumpEvents(50);
    mouse.MouseClick();
}

// The control shows all of its text: it is at least as large as it needs and
// lies inside the dialog, which lies on the screen.
void ExpectFullyShown(OrvikUpdateDialog* dialog, wxWindow* control)
{
    const wxRect rect = control->GetScreenRect();
    EXPECT_GE(rect.width, control->GetBestSize().x) << control->GetLabel();
    EXPECT_GE(rect.height, control->GetBestSize().y) << control->GetLabel();
    const wxRect client(dialog->ClientToScreen(wxPoint(0, 0)), dialog->GetClientSize());
    EXPECT_TRUE(client.Contains(rect)) << control->GetLabel();
    const wxRect screen = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(screen.Contains(dialog->GetScreenRect()));
}

} // namespace

TEST_F(UpdateTest, AnAnswerShowsBothLinesAndLinks)
{
    FakeHttpServer server(Reply("[OrvikLum]\nDescription=Orvik Lum 2.3 is out.\n"
                                "URL=https://example.org/orvik\nLinkText=Get 2.3\n"
                                "[NSIS]\nDescription=NSIS 3.10 is out.\n"
                                "URL=https://example.org/nsis\nLinkText=Get NSIS\n"));
    OrvikEnvGuard address(kUpdateAddressVariable, server.Address());
    wxTEST_DIALOG(CheckForUpdates(), DriveUpdate([&](OrvikUpdateDialog* d) {
                      EXPECT_EQ("Checking for updates, please wait...",
                                d->GetFirstStatus()->GetLabel());
                      EXPECT_FALSE(d->GetSecondStatus()->IsShown());
                      ASSERT_TRUE(Answered(d));
                      EXPECT_EQ("Orvik Lum 2.3 is out.", d->GetFirstStatus()->GetLabelText());
                      EXPECT_EQ("https://example.org/orvik", d->GetFirstLink()->GetURL());
                      EXPECT_EQ("Get 2.3", d->GetFirstLink()->GetLabelText());
                      EXPECT_TRUE(d->GetFirstLink()->IsShown());
                      EXPECT_EQ("NSIS 3.10 is out.", d->GetSecondStatus()->GetLabelText());
                      EXPECT_EQ("https://example.org/nsis", d->GetSecondLink()->GetURL());
                      EXPECT_TRUE(d->GetSecondLink()->IsShown());
                  }));
    EXPECT_EQ("GET /orvik/updates.php?OrvikLum=2.2.5&NSIS=3.08 HTTP/1.0\r\nHost: 127.0.0.1:" +
                  std::to_string(server.Port()) + "\r\n\r\n",
              server.Request());

    // Without sections: the whole "no information" lines, not cut off.
    FakeHttpServer empty(Reply(""));
    OrvikEnvGuard empty_address(kUpdateAddressVariable, empty.Address());
    wxTEST_DIALOG(CheckForUpdates(), DriveUpdate([&](OrvikUpdateDialog* d) {
                      ASSERT_TRUE(Answered(d));
                      EXPECT_EQ("No update information available for Orvik Lum.",
                                d->GetFirstStatus()->GetLabelText());
                      EXPECT_EQ("No update information available for NSIS.",
                                d->GetSecondStatus()->GetLabelText());
                      EXPECT_FALSE(d->GetFirstLink()->IsShown());
                      EXPECT_FALSE(d->GetSecondLink()->IsShown());
                      ExpectFullyShown(d, d->GetFirstStatus());
                      ExpectFullyShown(d, d->GetSecondStatus());
                      ExpectFullyShown(d, wxWindow::FindWindowByName("button", d));
                      if (const char* shots = std::getenv("ORVIK_SCREENSHOT_DIR")) {
                          EXPECT_TRUE(orvik_test::SaveScreenshot(
                              d, std::string(shots) + "/update_no_information.png"));
                      }
                  }));
}

TEST_F(UpdateTest, EveryFailureEndsInTimeWithItsMessage)
{
    std::vector<FakeReplyPiece> drip = {{"HTTP/1.0 200 OK\r\n\r\n[OrvikLum]\n"}};
    for (int i = 0; i < 50; ++i)
        drip.push_back({"x", 200}); // never silent for long, never done
    FakeHttpServer error_section(Reply("[Error]\nMsg=Try again later.\n[OrvikLum]\nURL=x\n"));
    FakeHttpServer silent({}, true);
    FakeHttpServer slow(drip, true);
    FakeHttpServer huge(Reply(std::string(10 * 1024 * 1024, 'a')));
    FakeHttpServer not_found("HTTP/1.0 404 Not Found\r\n\r\n<html>gone</html>");
    RefusingPort refusing;

    const struct {
        const char* name;
        std::string address;
        std::string message;
        std::string proxy = std::string();
    } cases[] = {
        {"error section", error_section.Address(), "Try again later."},
        {"refused", "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/u",
         "Could not connect to the update server: Connection refused"},
        {"silent", silent.Address(), "The update server did not answer in time."},
        {"slow", slow.Address(), "The update server did not answer in time."},
        {"10 MB", huge.Address(), "The update server's reply is too large."},
        {"404", not_found.Address(), "The update server answered with HTTP status 404."},
        {"bad override", "https://127.0.0.1/u",
         "ORVIK_UPDATE_URL is not an address of the form http://host[:port]/path."},
        // The server is up; the proxy before it is not.
        {"bad proxy", not_found.Address(),
         "Could not connect to the proxy http://127.0.0.1:" + std::to_string(refusing.Port()) +
             " (set in http_proxy): Connection refused",
         "http://127.0.0.1:" + std::to_string(refusing.Port())},
        // curl repeats a setting it cannot read whole, password and all.
        {"malformed proxy", not_found.Address(),
         "The proxy setting in http_proxy is malformed: it is not a proxy address that can be "
         "used. The update server was not asked.",
         "http://alice:pa#ss@127.0.0.1:" + std::to_string(refusing.Port())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrvikEnvGuard address(kUpdateAddressVariable, c.address);
        OrvikEnvGuard proxy("http_proxy",
                            c.proxy.empty() ? std::nullopt : std::optional<std::string>(c.proxy));
        wxString message;
        wxString caption;
        Clock::time_point start;
        Clock::time_point end;
        wxTEST_DIALOG(CheckForUpdates(), DriveUpdate([&](OrvikUpdateDialog* d) {
                          start = Clock::now();
                          EXPECT_TRUE(WaitFor([&] { return !message.empty(); }, 10000));
                          end = Clock::now();
                          // The dialog stays as it was.
                          EXPECT_EQ("Checking for updates, please wait...",
                                    d->GetFirstStatus()->GetLabel());
                          EXPECT_FALSE(d->GetFirstLink()->IsShown());
                          EXPECT_FALSE(d->GetSecondStatus()->IsShown());
                      }),
                      ExpectMessage(wxID_OK, &message, &caption));
        EXPECT_EQ(wxString::FromUTF8(c.message), message);
        EXPECT_EQ("Message", caption);
        // The total limit is 1.6 s; the rest is room for a loaded machine.
        // (The real limits are over ten times longer.)
        EXPECT_LT(end - start, std::chrono::milliseconds(8000));
    }
}

TEST_F(UpdateTest, HostileRepliesShowPlainTextsAndOpenOnlySoundLinks)
{
    // The opener records what it is given, one line per argument.
    const std::string record = orvik_test::TestFolder() + "/opened";
    Script("xdg-open", orvik_test::RecordArgumentsTo(record));
    OrvikEnvGuard path("PATH", orvik_test::TestFolder() + "/bin:" + std::getenv("PATH"));

    const std::string long_word(700, 'W');
    // Windows-1252 (0xE9 is "e" with an acute accent), a lone CR, an escape,
    // mnemonics, a C1 code, a long word and links that must not be opened.
    FakeHttpServer server(Reply("[OrvikLum]\nDescription=Caf\xE9 &Tom\rJerry\x1B[31m\x85!\n"
                                "URL=http://orvik.tamsel.example@evil.example/x\n"
                                "LinkText=&Download " +
                                long_word +
                                "\n[NSIS]\nDescription=Fine\n"
                                "URL=https://example.org/nsis?v=3.10&x=1\nLinkText=Get it\n"));
    OrvikEnvGuard address(kUpdateAddressVariable, server.Address());
    wxTEST_DIALOG(CheckForUpdates(), DriveUpdate([&](OrvikUpdateDialog* d) {
                      ASSERT_TRUE(Answered(d));
                      // 0x85 is an ellipsis in Windows-1252.
                      EXPECT_EQ(wxString::FromUTF8("Caf\xC3\xA9 &Tom Jerry [31m\xE2\x80\xA6!"),
                                d->GetFirstStatus()->GetLabelText());
                      // Cut to 500 characters and wrapped inside its one long word.
                      wxString link_text = d->GetFirstLink()->GetLabelText();
                      EXPECT_NE(wxNOT_FOUND, link_text.Find('\n'));
                      link_text.Replace("\n", "");
                      EXPECT_EQ("&Download" + wxString('W', 490), link_text);
                      // The hostile address gives way to the program's download page.
                      EXPECT_EQ(ProgramDownloadPage(), d->GetFirstLink()->GetURL());
                      ExpectFullyShown(d, d->GetFirstLink());
                      ExpectFullyShown(d, d->GetFirstStatus());
                      ExpectFullyShown(d, wxWindow::FindWindowByName("button", d));
                      if (const char* shots = std::getenv("ORVIK_SCREENSHOT_DIR")) {
                          EXPECT_TRUE(
                              orvik_test::SaveScreenshot(d, std::string(shots) + "/update.png"));
                      }

                      // A real click on each link.
                      for (OrvikHyperlink* link : {d->GetFirstLink(), d->GetSecondLink()}) {
                          ::unlink(record.c_str());
                          Click(link, wxPoint(5, link->GetSize().y / 2));
                          EXPECT_TRUE(WaitFor([&record] { return wxFileExists(record); }, 5000));
                          EXPECT_EQ("1\n" + std::string(link->GetURL().utf8_str()) + "\n",
                                    orvik_test::WaitForFile(record));
                      }
                  }));
}

TEST_F(UpdateTest, ClosingInTheMiddleEndsTheExchangeAtOnce)
{
    // The real limits: a dialog that waited for them would take seconds.
    SetUpdateTimingsForTests(nullptr);
    FakeHttpServer silent({}, true);
    OrvikEnvGuard address(kUpdateAddressVariable, silent.Address());
    Clock::time_point clicked;
    wxTEST_DIALOG(CheckForUpdates(), DriveUpdate([&](OrvikUpdateDialog* d) {
                      ASSERT_NE("", silent.Request());
                      auto* close = wxWindow::FindWindowByName("button", d);
                      Click(close, wxPoint(close->GetSize().x / 2, close->GetSize().y / 2));
                      EXPECT_TRUE(WaitFor([d] { return !d->IsShown(); }));
                      clicked = Clock::now();
                  }));
    // The dialog is gone at once; the worker hangs up long before the
    // silence limit of ten seconds.
    EXPECT_LT(Clock::now() - clicked, std::chrono::milliseconds(3000));
    EXPECT_TRUE(silent.ClientHungUp(5000));
}

TEST_F(UpdateTest, ACompilerThatNeverAnswersHoldsNothingUp)
{
    // The probe's real limit of five seconds.
    OrvikUpdateTimings timings = UpdateTimings();
    timings.probe_ms = OrvikUpdateTimings().probe_ms;
    SetUpdateTimingsForTests(&timings);
    wxConfigBase::Get()->Write(kPrefNsisPath, Script("makensis", "exec sleep 30\n"));
    FakeHttpServer server(Reply("[NSIS]\nDescription=Newer\n"));
    OrvikEnvGuard address(kUpdateAddressVariable, server.Address());
    const auto start = Clock::now();
    wxTEST_DIALOG(CheckForUpdates(), DriveUpdate([&](OrvikUpdateDialog* d) {
                      // The dialog is up long before the probe gives up.
                      EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3000));
                      ASSERT_TRUE(WaitFor([d] { return d->GetSecondStatus()->IsShown(); }, 15000));
                      EXPECT_EQ("Newer", d->GetSecondStatus()->GetLabelText());
                  }));
    // Given up at the probe's limit, the request goes without a version.
    EXPECT_EQ(0u, server.Request().rfind("GET /orvik/updates.php?OrvikLum=2.2.5&NSIS= ", 0));
}

TEST_F(UpdateTest, LongRepliesKeepCloseAtTheBottomAndEveryTextWithinReach)
{
    // Each text at the cap, words and one long word, as a server may send.
    wxString words;
    while (words.length() < 2 * kMaxServerText)
        words << "Version " << words.length() << " is ready to download. ";
    const std::string text(words.utf8_str());
    const std::string word(kMaxServerText, 'W');
    FakeHttpServer server(Reply(
        "[OrvikLum]\nDescription=" + text + "\nURL=https://example.org/o\n" + "LinkText=" + word +
        "\n[NSIS]\nDescription=" + text + "\nURL=https://example.org/n\nLinkText=" + text + "\n"));
    OrvikEnvGuard address(kUpdateAddressVariable, server.Address());
    orvik_test::RecordingLauncher launcher;
    wxTEST_DIALOG(CheckForUpdates(), DriveUpdate([&](OrvikUpdateDialog* d) {
                      ASSERT_TRUE(Answered(d));
                      orvik_test::PumpEvents(200);
                      const wxRect screen = wxDisplay(d).GetClientArea();
                      EXPECT_TRUE(screen.Contains(d->GetScreenRect()))
                          << "dialog " << d->GetScreenRect().height << " on " << screen.height;

                      // Close lies inside the dialog, below the texts' area.
                      wxScrolledWindow* texts = d->GetTexts();
                      auto* close = wxWindow::FindWindowByName("button", d);
                      const wxRect client(d->ClientToScreen(wxPoint(0, 0)), d->GetClientSize());
                      const wxRect area = texts->GetScreenRect();
                      EXPECT_TRUE(client.Contains(close->GetScreenRect()));
                      EXPECT_TRUE(client.Contains(area));
                      EXPECT_GE(close->GetScreenRect().GetTop(), area.GetBottom());

                      // Each text can be scrolled to and then shows whole.
                      wxWindow* const shown[] = {d->GetFirstStatus(), d->GetFirstLink(),
                                                 d->GetSecondStatus(), d->GetSecondLink()};
                      int rate_x = 0;
                      int rate_y = 0;
                      texts->GetScrollPixelsPerUnit(&rate_x, &rate_y);
                      ASSERT_GT(rate_y, 0);
                      for (wxWindow* control : shown) {
                          const int top = texts->CalcUnscrolledPosition(control->GetPosition()).y;
                          texts->Scroll(0, top / rate_y);
                          orvik_test::PumpEvents(50);
                          const wxRect rect = control->GetScreenRect();
                          EXPECT_TRUE(area.Contains(rect)) << control->GetLabel().Left(20);
                          EXPECT_GE(rect.height, control->GetBestSize().y);
                      }
                      if (const char* shots = std::getenv("ORVIK_SCREENSHOT_DIR")) {
                          const wxSize size = wxGetDisplaySize();
                          // The top, and the end: the second link under its line.
                          for (const int at : {0, 1000}) {
                              texts->Scroll(0, at);
                              orvik_test::PumpEvents(500);
                              EXPECT_TRUE(orvik_test::SaveScreenshot(
                                  d, wxString::Format("%s/update_long_%dx%d_%s.png", shots, size.x,
                                                      size.y, at == 0 ? "top" : "end")
                                         .ToStdString()));
                          }
                      }
                      // A click on Close closes, and opens nothing.
                      Click(close, wxPoint(close->GetSize().x / 2, close->GetSize().y / 2));
                      EXPECT_TRUE(WaitFor([d] { return !d->IsShown(); }));
                  }));
    EXPECT_TRUE(launcher.urls.empty());
}

TEST_F(UpdateTest, TheKeyboardReachesEachLinkShowsWhereItIsAndOpensIt)
{
    FakeHttpServer server(Reply("[OrvikLum]\nDescription=New\nURL=https://example.org/o\n"
                                "LinkText=Get it\n[NSIS]\nDescription=Newer\n"
                                "URL=https://example.org/n\nLinkText=Get NSIS\n"));
    OrvikEnvGuard address(kUpdateAddressVariable, server.Address());
    orvik_test::RecordingLauncher launcher;
    wxTEST_DIALOG(
        CheckForUpdates(), DriveUpdate([&](OrvikUpdateDialog* d) {
            ASSERT_TRUE(Answered(d));
            wxWindow* close = wxWindow::FindWindowByName("button", d);
            close->SetFocus();
            ASSERT_TRUE(WaitFor([close] { return close->HasFocus(); }));
            wxUIActionSimulator keys;
            const struct {
                OrvikHyperlink* link;
                int key;
            } steps[] = {{d->GetFirstLink(), WXK_RETURN}, {d->GetSecondLink(), WXK_SPACE}};
            for (const auto& step : steps) {
                OrvikHyperlink* link = step.link;
                const wxImage before = orvik_test::WindowImage(link);
                ASSERT_TRUE(WaitFor([&] {
                    if (link->HasFocus())
                        return true;
                    keys.Char(WXK_TAB);
                    return WaitFor([link] { return link->HasFocus(); }, 300);
                }));
                orvik_test::PumpEvents(100);
                // The focus shows: the link does not look as it did.
                const wxImage focused = orvik_test::WindowImage(link);
                ASSERT_TRUE(before.IsOk() && focused.IsOk());
                EXPECT_FALSE(orvik_test::SameImages(before, focused));
                if (const char* shots = std::getenv("ORVIK_SCREENSHOT_DIR"))
                    orvik_test::SaveScreenshot(d, std::string(shots) + "/update_link_focus.png");
                const size_t opened = launcher.urls.size();
                keys.Char(step.key);
                ASSERT_TRUE(WaitFor([&] { return launcher.urls.size() > opened; }));
                EXPECT_EQ(link->GetURL(), launcher.urls.back());
                // The dialog stays: the key went to the link, not to Close.
                EXPECT_TRUE(d->IsShown());
            }
        }));
}

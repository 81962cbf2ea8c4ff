// Check for Updates against a server on the loopback, with the real program.
#include "update/update_dialog.h"

#include "common/hyperlink.h"
#include "prefs/preference_keys.h"
#include "update/fake_http_server.h"

#include "support/program_test.h"
#include "support/test_env.h"

#include <wx/config.h>
#include <wx/stattext.h>

#include <chrono>

#include <sys/stat.h>

using orvik_test::ExpectMessage;
using orvik_test::ProgramTest;
using orvik_test::WaitFor;

namespace {

class UpdateTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_NE(nullptr, Start());
        // A compiler that tells its version as makensis does.
        const std::string compiler = orvik_test::TestFolder() + "/bin/makensis";
        orvik_test::WriteFileBytes(compiler, "#!/bin/sh\n[ \"$1\" = -VERSION ] && echo v3.08\n");
        ::chmod(compiler.c_str(), 0755);
        wxConfigBase::Get()->Write(kPrefNsisPath, wxString::FromUTF8(compiler));
    }

    static std::string Reply(const std::string& body)
    {
        return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body;
    }
};

} // namespace

TEST_F(UpdateTest, BothSectionsShowTheirLinesAndLinks)
{
    FakeHttpServer server({Reply("[OrvikLum]\nDescription=Orvik Lum 2.3 is out.\n"
                                 "URL=https://example.org/orvik\nLinkText=Get 2.3\n"
                                 "[NSIS]\nDescription=NSIS 3.10 is out.\n"
                                 "URL=https://example.org/nsis\nLinkText=Get NSIS\n")});
    OrvikUpdateDialog dialog(GetMainFrame(), "127.0.0.1", server.Port());
    dialog.Show();
    EXPECT_EQ("Checking for updates, please wait...", dialog.GetFirstStatus()->GetLabel());
    EXPECT_FALSE(dialog.GetSecondStatus()->IsShown());
    ASSERT_TRUE(WaitFor([&] { return dialog.GetSecondLink()->IsShown(); }, 5000));
    EXPECT_EQ("GET /orvik/updates.php?OrvikLum=2.2.5&NSIS=3.08 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n",
              server.Request());
    EXPECT_EQ("Orvik Lum 2.3 is out.", dialog.GetFirstStatus()->GetLabel());
    EXPECT_EQ("https://example.org/orvik", dialog.GetFirstLink()->GetURL());
    EXPECT_EQ("Get 2.3", dialog.GetFirstLink()->GetLabel());
    EXPECT_TRUE(dialog.GetFirstLink()->IsShown());
    EXPECT_EQ("NSIS 3.10 is out.", dialog.GetSecondStatus()->GetLabel());
    EXPECT_EQ("https://example.org/nsis", dialog.GetSecondLink()->GetURL());
}

TEST_F(UpdateTest, AMissingSectionSaysThereIsNoInformation)
{
    FakeHttpServer server({Reply("[OrvikLum]\nURL=https://example.org/orvik\n")});
    OrvikUpdateDialog dialog(GetMainFrame(), "127.0.0.1", server.Port());
    dialog.Show();
    ASSERT_TRUE(WaitFor([&] { return dialog.GetSecondStatus()->IsShown(); }, 5000));
    EXPECT_EQ("Update available for Orvik Lum.", dialog.GetFirstStatus()->GetLabel());
    EXPECT_EQ("No update information available for NSIS.", dialog.GetSecondStatus()->GetLabel());
    EXPECT_FALSE(dialog.GetSecondLink()->IsShown());
}

TEST_F(UpdateTest, TheServersErrorAndAFailedConnectionAreShown)
{
    {
        FakeHttpServer server({Reply("[Error]\nMsg=Try again later.\n")});
        OrvikUpdateDialog dialog(GetMainFrame(), "127.0.0.1", server.Port());
        dialog.Show();
        wxString message;
        wxString caption;
        wxTEST_DIALOG(EXPECT_TRUE(WaitFor([&] { return !message.empty(); }, 5000)),
                      ExpectMessage(wxID_OK, &message, &caption));
        EXPECT_EQ("Try again later.", message);
        EXPECT_EQ("Message", caption);
        EXPECT_EQ("Checking for updates, please wait...", dialog.GetFirstStatus()->GetLabel());
        EXPECT_FALSE(dialog.GetFirstLink()->IsShown());
    }
    int port = 0;
    {
        FakeHttpServer gone({});
        port = gone.Port();
    }
    OrvikUpdateDialog dialog(GetMainFrame(), "127.0.0.1", port);
    dialog.Show();
    wxString message;
    wxTEST_DIALOG(EXPECT_TRUE(WaitFor([&] { return !message.empty(); }, 5000)),
                  ExpectMessage(wxID_OK, &message));
    EXPECT_EQ("Connection refused", message);
}

TEST_F(UpdateTest, ClosingWhileTheServerIsSilentEndsTheWorkerAtOnce)
{
    FakeHttpServer silent({}, true);
    auto start = std::chrono::steady_clock::now();
    {
        OrvikUpdateDialog dialog(GetMainFrame(), "127.0.0.1", silent.Port());
        dialog.Show();
        // Past the pause, into the wait for the reply.
        orvik_test::PumpEvents(1300);
        start = std::chrono::steady_clock::now();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

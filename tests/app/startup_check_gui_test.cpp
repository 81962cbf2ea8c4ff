// The start-up check of the NSIS compiler and of the default editor, with the
// real program and the desktop's real MIME defaults in the test's own folders.
#include "platform/config_store.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/registry.h"

#include "support/program_test.h"
#include "support/test_env.h"

#include <cstdlib>
#include <string>
#include <vector>

using orvik_test::ExpectMessage;
using orvik_test::ProgramTest;

namespace {

class RecordingLauncher : public OrvikLauncher {
public:
    bool OpenUrl(const wxString& url) override
    {
        urls.push_back(url);
        return true;
    }
    bool OpenFile(const wxString&) override { return true; }

    std::vector<wxString> urls;
};

class StartupCheckTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        m_previous_launcher = SetLauncher(&m_launcher);
        const char* path = std::getenv("PATH");
        m_path = path ? path : "";
    }

    void TearDown() override
    {
        ProgramTest::TearDown();
        ::setenv("PATH", m_path.c_str(), 1);
        SetLauncher(m_previous_launcher);
    }

    static void WriteSwitch(const char* value)
    {
        orvik_test::WriteFileBytes(std::string(ConfigStorePath().utf8_str()),
                                   std::string("[Preferences]\nCheckIfDefaultEditor=") + value +
                                       "\n");
    }

    // A PATH with the tools the check needs but without makensis.
    void HideCompiler()
    {
        const std::string bin = orvik_test::TestFolder() + "/bin";
        orvik_test::WriteFileBytes(bin + "/.keep", "");
        ::setenv("PATH", bin.c_str(), 1);
    }

    RecordingLauncher m_launcher;
    OrvikLauncher* m_previous_launcher = nullptr;
    std::string m_path;
};

const char kNotDefault[] = "Orvik Lum Is not your default NSIS editor.  Would you like Orvik Lum "
                           "to be your default NSIS editor?";

} // namespace

TEST_F(StartupCheckTest, MissingCompilerOffersTheDownloadAndNothingElse)
{
    WriteSwitch("1");
    HideCompiler();
    wxString message;
    wxString caption;
    wxTEST_DIALOG(Start(), ExpectMessage(wxID_NO, &message, &caption));
    EXPECT_EQ("WARNING: The NSIS compiler was not found on this system.\n\nWould you like to "
              "visit the NSIS web site to download and install NSIS?",
              message);
    EXPECT_EQ("Orvik Lum", caption);
    EXPECT_TRUE(m_launcher.urls.empty());

    wxTEST_DIALOG(Restart(), ExpectMessage(wxID_YES));
    ASSERT_EQ(1u, m_launcher.urls.size());
    EXPECT_TRUE(m_launcher.urls[0].StartsWith("https://")) << m_launcher.urls[0];
}

TEST_F(StartupCheckTest, YesMakesThisProgramTheDefaultAndTheQuestionStops)
{
    if (FindExecutableOnPath("makensis").empty() || FindExecutableOnPath("xdg-mime").empty())
        GTEST_SKIP() << "needs makensis and xdg-mime";
    WriteSwitch("1");
    wxString message;
    wxTEST_DIALOG(Start(), ExpectMessage(wxID_NO, &message));
    EXPECT_EQ(kNotDefault, message);
    EXPECT_FALSE(NamesThisProgram(ReadClassesRootString("NSIS.Script\\shell\\open\\command", "")));

    wxTEST_DIALOG(Restart(), ExpectMessage(wxID_YES));
    EXPECT_TRUE(NamesThisProgram(ReadClassesRootString("NSIS.Script\\shell\\open\\command", "")));
    EXPECT_TRUE(NamesThisProgram(ReadClassesRootString("NSIS.Header\\shell\\open\\command", "")));
    // Asked nothing more (an unexpected message box fails the test).
    Restart();
}

TEST_F(StartupCheckTest, AnySwitchValueButOneChecksNothing)
{
    for (const char* value : {"0", "2", "yes"}) {
        WriteSwitch(value);
        HideCompiler();
        Restart(); // an unexpected message box fails the test
        EXPECT_NE(nullptr, GetMainFrame()) << value;
    }
}

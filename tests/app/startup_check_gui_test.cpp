// The start-up check of the NSIS compiler and of the default editor, with the
// real program and the desktop's real MIME defaults in the test's own folders.
#include "platform/child_process.h"
#include "platform/config_store.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "prefs/preference_keys.h"

#include "support/program_test.h"
#include "support/recording_launcher.h"
#include "support/test_env.h"

#include <wx/config.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using orvik_test::ExpectMessage;
using orvik_test::ProgramTest;

namespace {

class StartupCheckTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        const char* path = std::getenv("PATH");
        m_path = path ? path : "";
    }

    void TearDown() override
    {
        ProgramTest::TearDown();
        ::setenv("PATH", m_path.c_str(), 1);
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

    // A PATH with makensis but without the desktop's MIME tools.
    void HideDesktopTools()
    {
        const std::string bin = orvik_test::TestFolder() + "/bin";
        std::filesystem::create_directories(bin);
        std::filesystem::create_symlink(FindExecutableOnPath("makensis").utf8_string(),
                                        bin + "/makensis");
        ::setenv("PATH", bin.c_str(), 1);
    }

    orvik_test::RecordingLauncher m_launcher;
    std::string m_path;
};

// What a tool prints; "" when it failed.
std::string ToolOutput(const std::vector<std::string>& argv)
{
    const auto run = RunCapturingOutput(argv, 20000);
    return run && run->exit_code == 0 ? run->output : std::string();
}

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// The type the desktop gives a file, as a file manager asks for it.
std::string ContentType(const wxString& gio, const std::string& path)
{
    const std::string output =
        ToolOutput({gio.utf8_string(), "info", "-a", "standard::content-type", path});
    const std::string key = "standard::content-type: ";
    const size_t at = output.find(key);
    return at == std::string::npos ? std::string() : FirstLine(output.substr(at + key.size()));
}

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

TEST_F(StartupCheckTest, AnEntryTheDesktopCannotStartDoesNotCountAsTheDefault)
{
    const wxString xdg_mime = FindExecutableOnPath("xdg-mime");
    if (FindExecutableOnPath("makensis").empty() || xdg_mime.empty())
        GTEST_SKIP() << "needs makensis and xdg-mime";
    // An entry installed under a prefix whose bin/ is not on PATH, made the
    // default: the desktop drops it, and so must the check.
    const std::string entry = orvik_test::TestFolder() + "/data/applications/orvik-lum.desktop";
    ASSERT_TRUE(orvik_test::WriteFileBytes(
        entry, "[Desktop Entry]\nType=Application\nName=Orvik Lum\nExec=orvik-lum %F\n"
               "MimeType=text/x-nsis;text/x-nsis-header;\n"));
    for (const char* type : {"text/x-nsis", "text/x-nsis-header"}) {
        const auto made_default = RunCapturingOutput(
            {xdg_mime.utf8_string(), "default", "orvik-lum.desktop", type}, 20000);
        ASSERT_TRUE(made_default && made_default->exit_code == 0) << type;
    }
    WriteSwitch("1");
    wxString message;
    wxTEST_DIALOG(Start(), ExpectMessage(wxID_YES, &message));
    EXPECT_EQ(kNotDefault, message);
    // Yes put an entry that starts this program in its place.
    EXPECT_NE(std::string::npos,
              orvik_test::ReadFileBytes(entry).find("Exec=\"" + ExecutablePath().utf8_string()));
    Restart(); // asks nothing more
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

// What a file manager asks: the type of a script, and its default application.
TEST_F(StartupCheckTest, YesMakesTheDesktopOpenScriptsWithThisProgram)
{
    const wxString xdg_mime = FindExecutableOnPath("xdg-mime");
    const wxString gio = FindExecutableOnPath("gio");
    if (FindExecutableOnPath("makensis").empty() || xdg_mime.empty() || gio.empty())
        GTEST_SKIP() << "needs makensis, xdg-mime and gio";
    const std::string script = orvik_test::TestFolder() + "/work/setup.nsi";
    ASSERT_TRUE(orvik_test::WriteFileBytes(script, "Name x\n"));
    ASSERT_EQ("text/plain", ContentType(gio, script));

    WriteSwitch("1");
    wxTEST_DIALOG(Start(), ExpectMessage(wxID_YES));

    for (const char* type : {"text/x-nsis", "text/x-nsis-header"})
        EXPECT_EQ("orvik-lum.desktop",
                  FirstLine(ToolOutput({xdg_mime.utf8_string(), "query", "default", type})))
            << type;
    EXPECT_EQ("text/x-nsis", ContentType(gio, script));
    // The entry starts this very program, wherever it was built.
    const std::string data = orvik_test::TestFolder() + "/data";
    const std::string entry = orvik_test::ReadFileBytes(data + "/applications/orvik-lum.desktop");
    EXPECT_NE(std::string::npos, entry.find("Exec=\"" + ExecutablePath().utf8_string() + "\" %F"))
        << entry;
    // The types are the ones an installation declares.
    EXPECT_EQ(orvik_test::ReadFileBytes(std::string(ORVIK_TEST_SOURCE_DIR) +
                                        "/packaging/orvik-lum-mime.xml"),
              orvik_test::ReadFileBytes(data + "/mime/packages/orvik-lum.xml"));
}

TEST_F(StartupCheckTest, WithoutXdgMimeYesSaysOnceThatItCouldNotBeDone)
{
    if (FindExecutableOnPath("makensis").empty())
        GTEST_SKIP() << "needs makensis";
    HideDesktopTools();
    WriteSwitch("1");
    wxString message;
    wxTEST_DIALOG(Start(), ExpectMessage(wxID_YES), ExpectMessage(wxID_OK, &message));
    EXPECT_TRUE(message.StartsWith("Orvik Lum could not make itself your default NSIS editor"))
        << message;
    EXPECT_TRUE(message.Contains("xdg-mime")) << message;
    EXPECT_EQ(0, wxConfigBase::Get()->ReadLong(kPrefCheckIfDefaultEditor, -1));
    // On disk already, before any exit: a program killed now asks no more.
    EXPECT_NE(std::string::npos,
              orvik_test::ReadFileBytes(std::string(ConfigStorePath().utf8_str()))
                  .find("CheckIfDefaultEditor=0"));

    // Asked nothing more (an unexpected message box fails the test).
    Restart();
    EXPECT_NE(nullptr, GetMainFrame());
}

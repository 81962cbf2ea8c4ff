/*
 * Tests the system launcher against fake xdg-open and gio scripts kept in a temporary bin folder,
 * which is made the whole of PATH. The scripts write their arguments with RecordArgumentsTo, and
 * the test reads them back with WaitForFile because the opener runs as a separate process. A
 * recording subclass checks that SetLauncher swaps the launcher every caller gets, and that
 * nullptr brings back the system one.
 */
#include "platform/launcher.h"

#include "env_guard.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

using orvik_test::OrvikEnvGuard;
using orvik_test::TestFolder;
using orvik_test::WaitForFile;
using orvik_test::WriteScript;

namespace {

// Appends each call, tagged with its kind, to one string in call order and always reports success.
class OrvikRecordingLauncher : public OrvikLauncher {
public:
    bool OpenUrl(const wxString& url) override
    {
        m_opened += "url:" + url;
        return true;
    }
    bool OpenFile(const wxString& path) override
    {
        m_opened += "file:" + path;
        return true;
    }
    wxString m_opened;
};

} // namespace

TEST(Launcher, HandsTheTargetToTheOpenerAsOneArgument)
{
    const std::string bin = TestFolder() + "/bin";
    const std::string record = TestFolder() + "/record";
    ASSERT_TRUE(WriteScript(bin + "/xdg-open", orvik_test::RecordArgumentsTo(record)));
    // With PATH holding only bin, the fake script is the only opener that can be found.
    OrvikEnvGuard path("PATH", bin);

    const std::string marker = TestFolder() + "/pwned";
    // Holds spaces, quotes, a semicolon, $( ), backticks and a pipe. The record must show exactly
    // one argument equal to the URL, and the marker file would appear only if a shell had run the
    // command substitution.
    const std::string url =
        "https://example.org/a b?x=\"1\";y='2'&z=$(/usr/bin/touch " + marker + ")`id` | c";
    EXPECT_TRUE(GetLauncher().OpenUrl(wxString::FromUTF8(url)));
    EXPECT_EQ(WaitForFile(record), "1\n" + url + "\n");
    EXPECT_FALSE(wxFileExists(marker));

    // A relative path is made absolute, so a leading '-' is not an option.
    ::unlink(record.c_str());
    // The old record was removed first, so WaitForFile waits for this call's record. The relative
    // name comes back as the working folder plus "/-dash name.nsi", still as one argument.
    EXPECT_TRUE(GetLauncher().OpenFile("-dash name.nsi"));
    EXPECT_EQ(WaitForFile(record),
              "1\n" + std::string(wxGetCwd().utf8_str()) + "/-dash name.nsi\n");
}

TEST(Launcher, UsesGioWithoutXdgOpen)
{
    const std::string bin = TestFolder() + "/bin";
    const std::string record = TestFolder() + "/record";
    // Only gio is on PATH, so the record shows two arguments: "open" and the path.
    ASSERT_TRUE(WriteScript(bin + "/gio", orvik_test::RecordArgumentsTo(record)));
    OrvikEnvGuard path("PATH", bin);
    EXPECT_TRUE(GetLauncher().OpenFile("/tmp/some file.nsi"));
    EXPECT_EQ(WaitForFile(record), "2\nopen\n/tmp/some file.nsi\n");
}

TEST(Launcher, TellsWhenTheOpenerFindsNothingToOpenWith)
{
    const std::string bin = TestFolder() + "/bin";
    OrvikEnvGuard path("PATH", bin);
    const struct {
        const char* what;
        const char* script;
        bool opened;
    } cases[] = {
        {"hands it over", "exit 0\n", true},
        // As xdg-open says "no method available for opening".
        {"finds no application", "exit 3\n", false},
        // Runs the application itself (xdg-open on a bare X desktop).
        {"runs it", "exec /bin/sleep 4\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteScript(bin + "/xdg-open", c.script));
        const auto start = std::chrono::steady_clock::now();
        // Exit 0 counts as opened and exit 3 does not. An opener that keeps running also counts as
        // opened.
        EXPECT_EQ(c.opened, GetLauncher().OpenFile("/tmp"));
        EXPECT_EQ(c.opened, GetLauncher().OpenUrl("https://example.org/"));
        // However the opener goes on, the program does not wait long.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    }
    ASSERT_EQ(0, ::unlink((bin + "/xdg-open").c_str()));
    // With no opener on PATH at all, opening fails.
    EXPECT_FALSE(GetLauncher().OpenFile("/tmp"));
}

TEST(Launcher, TestsCanReplaceIt)
{
    OrvikLauncher* system = &GetLauncher();
    OrvikRecordingLauncher fake;
    // SetLauncher returns the launcher it replaces.
    EXPECT_EQ(SetLauncher(&fake), system);
    EXPECT_TRUE(GetLauncher().OpenUrl("https://example.org/"));
    EXPECT_TRUE(GetLauncher().OpenFile("/x.nsi"));
    EXPECT_EQ(fake.m_opened, "url:https://example.org/file:/x.nsi");
    EXPECT_EQ(SetLauncher(nullptr), &fake);
    EXPECT_EQ(&GetLauncher(), system);
    // The fake would have returned true here, so false shows that calls reach the system launcher
    // again.
    EXPECT_FALSE(GetLauncher().OpenUrl(""));
}

// `make install` into a prefix whose bin/ is not on PATH, as the README's
// PREFIX=~/.local is at a first login: the desktop must still take the
// installed entry and start the installed program from it.
#include "platform/child_process.h"
#include "platform/paths.h"

#include "platform/env_guard.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <string>

using orvik_test::OrvikEnvGuard;
using orvik_test::ReadFileBytes;
using orvik_test::TestFolder;

namespace {

// The value of a key of the [Desktop Entry] group, as written.
std::string EntryValue(const std::string& entry, const std::string& key)
{
    const std::string marker = "\n" + key + "=";
    const size_t at = entry.find(marker);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + marker.size();
    return entry.substr(start, entry.find('\n', start) - start);
}

} // namespace

TEST(Installation, TheDesktopEntryNamesTheInstalledProgramByItsPath)
{
    const wxString cmake = FindExecutableOnPath("cmake");
    const wxString gio = FindExecutableOnPath("gio");
    if (cmake.empty() || gio.empty())
        GTEST_SKIP() << "needs cmake and gio";
    // A prefix with what the desktop entry quoting must get right.
    const std::string prefix = TestFolder() + "/my prefix";
    const auto install = RunCapturingOutput(
        {cmake.utf8_string(), "--install", ORVIK_TEST_BINARY_DIR, "--prefix", prefix}, 120000,
        OrvikCaptureOptions{std::string(), true});
    ASSERT_TRUE(install && install->exit_code == 0) << (install ? install->output : "");

    const std::string program = prefix + "/bin/orvik-lum";
    const std::string entry = ReadFileBytes(prefix + "/share/applications/orvik-lum.desktop");
    EXPECT_EQ(program, EntryValue(entry, "TryExec"));
    EXPECT_EQ("\"" + program + "\" %F", EntryValue(entry, "Exec"));

    // What a file manager asks GLib with bin/ off PATH: the entry is there
    // for NSIS scripts, not dropped for a program it cannot find.
    OrvikEnvGuard path("PATH", "/usr/bin:/bin");
    OrvikEnvGuard data_dirs("XDG_DATA_DIRS", prefix + "/share");
    const auto apps = RunCapturingOutput({gio.utf8_string(), "mime", "text/x-nsis"}, 20000);
    ASSERT_TRUE(apps && apps->exit_code == 0);
    EXPECT_NE(std::string::npos, apps->output.find("orvik-lum.desktop")) << apps->output;
}

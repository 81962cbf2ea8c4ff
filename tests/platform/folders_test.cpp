/*
 * Tests for the platform folder helpers, driven by the XDG and HOME environment variables.
 * OrvikEnvGuard sets or unsets each variable for one scope, so every case starts from a known
 * environment and puts it back afterwards. Every path is built under TestFolder, so any folder the
 * helpers create stays inside the test area. Results are turned into std::string with Str, and
 * permission bits are read with ModeOf.
 */
#include "env_guard.h"
#include "platform/folders.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using orvik_test::OrvikEnvGuard;
using orvik_test::TestFolder;

namespace {

// Converts to UTF-8 so that results compare directly with std::string paths and print readably
// when an expectation fails.
std::string Str(const wxString& text)
{
    return std::string(text.utf8_str());
}

mode_t ModeOf(const std::string& path)
{
    struct stat info;
    // Uses lstat, so a symlink reports its own mode and not its target's. A missing path gives 0,
    // which fails the S_ISDIR and 0700 checks instead of crashing.
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

} // namespace

// Trailing slashes are trimmed. An empty or relative XDG_DATA_HOME falls back to
// HOME/.local/share. With no usable absolute base the result is "", never "/".
TEST(Folders, AppDataFolderFollowsXdgThenHome)
{
    const std::string t = TestFolder();
    struct Case {
        std::optional<std::string> xdg_data_home;
        std::optional<std::string> home;
        std::string expected;
    } cases[] = {
        {t + "/xdg", t + "/home", t + "/xdg"},
        {t + "/xdg2///", std::nullopt, t + "/xdg2"},
        {std::nullopt, t + "/home", t + "/home/.local/share"},
        {std::string(), t + "/home", t + "/home/.local/share"},
        {"relative/data", t + "/home", t + "/home/.local/share"},
        // Never the file-system root, which callers would build their paths on.
        {std::nullopt, std::string(), ""},
        {std::nullopt, std::nullopt, ""},
        {"/", std::nullopt, ""},
        {std::nullopt, "relative-home", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg_data_home.value_or("<unset>") + " | " + c.home.value_or("<unset>"));
        // The guards live inside the loop body, so each case's variables are restored before the
        // next case sets its own.
        OrvikEnvGuard xdg("XDG_DATA_HOME", c.xdg_data_home);
        OrvikEnvGuard home("HOME", c.home);
        const std::string folder = Str(AppDataFolder());
        EXPECT_EQ(folder, c.expected);
        EXPECT_NE(folder, "/");
        // When a folder is expected, AppDataFolder must also have created it as a directory.
        if (!c.expected.empty()) {
            EXPECT_TRUE(S_ISDIR(ModeOf(folder)));
        }
    }
    // Folders it had to create are private.
    EXPECT_EQ(ModeOf(t + "/home/.local") & 0777, 0700u);
    // These checks rely on the loop's HOME fallback cases having created .local and .local/share
    // under t/home.
    EXPECT_EQ(ModeOf(t + "/home/.local/share") & 0777, 0700u);
}

TEST(Folders, ConfigHomeFolderFollowsXdgThenHome)
{
    const std::string t = TestFolder();
    {
        OrvikEnvGuard xdg("XDG_CONFIG_HOME", t + "/conf");
        EXPECT_EQ(Str(ConfigHomeFolder()), t + "/conf");
    }
    {
        OrvikEnvGuard xdg("XDG_CONFIG_HOME", std::nullopt);
        OrvikEnvGuard home("HOME", t + "/home");
        EXPECT_EQ(Str(ConfigHomeFolder()), t + "/home/.config");
    }
    {
        OrvikEnvGuard xdg("XDG_CONFIG_HOME", std::nullopt);
        OrvikEnvGuard home("HOME", std::string());
        EXPECT_EQ(Str(ConfigHomeFolder()), "");
    }
}

TEST(Folders, EnsurePrivateFolderCreatesParents)
{
    const std::string base = TestFolder() + "/work";
    // Creates every missing level, each with mode 0700. A second call on an existing folder still
    // succeeds.
    EXPECT_TRUE(EnsurePrivateFolder(base + "/a/b/c"));
    EXPECT_EQ(ModeOf(base + "/a") & 0777, 0700u);
    EXPECT_EQ(ModeOf(base + "/a/b/c") & 0777, 0700u);
    EXPECT_TRUE(EnsurePrivateFolder(base + "/a/b/c")); // already there

    ASSERT_TRUE(orvik_test::WriteFileBytes(base + "/file", "x"));
    // A regular file in the way fails, as does a path beneath that file, as does an empty path.
    EXPECT_FALSE(EnsurePrivateFolder(base + "/file"));
    EXPECT_FALSE(EnsurePrivateFolder(base + "/file/below"));
    EXPECT_FALSE(EnsurePrivateFolder(""));
}

TEST(Folders, RuntimeFolderIsPrivate)
{
    const std::string runtime = TestFolder() + "/rt";
    // The base runtime folder is made here, and XDG_RUNTIME_DIR is pointed at it.
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    OrvikEnvGuard xdg("XDG_RUNTIME_DIR", runtime);
    const std::string ours = runtime + "/orvik-lum";

    EXPECT_EQ(Str(RuntimeFolder()), ours);
    EXPECT_EQ(ModeOf(ours) & 0777, 0700u);
    EXPECT_EQ(Str(RuntimeFolder()), ours); // an existing good one is accepted

    // Mode 0750 opens the folder to the group and 0701 to others. Either extra bit is enough for
    // RuntimeFolder to reject the folder and return "".
    ASSERT_EQ(::chmod(ours.c_str(), 0750), 0);
    EXPECT_EQ(Str(RuntimeFolder()), "");
    ASSERT_EQ(::chmod(ours.c_str(), 0701), 0);
    EXPECT_EQ(Str(RuntimeFolder()), "");

    // A link to a private folder is refused too: whoever made it chose where it points.
    ASSERT_EQ(::rmdir(ours.c_str()), 0);
    const std::string elsewhere = TestFolder() + "/elsewhere";
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    // The link points at a folder that is itself 0700, so the refusal is about the link, not the
    // target's mode.
    ASSERT_EQ(::symlink(elsewhere.c_str(), ours.c_str()), 0);
    EXPECT_EQ(Str(RuntimeFolder()), "");

    // So is a file in its place.
    ASSERT_EQ(::unlink(ours.c_str()), 0);
    ASSERT_TRUE(orvik_test::WriteFileBytes(ours, ""));
    ASSERT_EQ(::chmod(ours.c_str(), 0600), 0);
    EXPECT_EQ(Str(RuntimeFolder()), "");
}

TEST(Folders, InstallFolderFromTheBuildTreeIsTheSourceData)
{
    // The test binary is not installed, so the source tree's data folder is used.
    EXPECT_EQ(InstallFolder(), NormalisePath(ORVIK_TEST_SOURCE_DIR "/data"));
    EXPECT_TRUE(IsRegularFile(ExecutablePath()));
    EXPECT_TRUE(ExecutablePath().EndsWith("/orvik_platform_tests"));
}

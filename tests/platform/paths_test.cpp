/*
 * Checks the path helpers against files, links and a FIFO made in the test folder. The helpers
 * cover normalising a path to an absolute form, comparing two paths by the file they name, joining
 * a folder and a name, telling regular files from other entries, searching PATH for an executable
 * and following symbolic links. Most tests run a table of cases in a loop under SCOPED_TRACE, so a
 * failure shows its input. The PATH tests set the variable through OrvikEnvGuard, and one of them
 * also changes the working folder.
 */
#include "platform/paths.h"

#include "env_guard.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

using orvik_test::OrvikEnvGuard;
using orvik_test::TestFolder;
using orvik_test::WriteFileBytes;

namespace {

// Converts to UTF-8 so EXPECT_EQ compares std::string values and prints readable text when a check
// fails.
std::string Str(const wxString& text)
{
    return std::string(text.utf8_str());
}

} // namespace

TEST(Paths, NormalisePath)
{
    // Relative inputs are expected to resolve against the working folder, so their expected values
    // are built from it; for example "./a/../b" becomes cwd + "/b".
    const std::string cwd = Str(wxGetCwd());
    // Going up past the root stays at the root, so "/x/../../y" gives "/y". Case and trailing dots
    // in names are kept, and the empty path stays empty instead of becoming the working folder.
    const struct {
        const char* path;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"/", "/"},
        {"/x/./y/../z", "/x/z"},
        {"/x//y", "/x/y"},
        {"/x/y/", "/x/y"},
        {"/x/../../y", "/y"},
        {"a/b", cwd + "/a/b"},
        {"./a/../b", cwd + "/b"},
        {"/Case/Kept.NSI", "/Case/Kept.NSI"},
        // Names are taken literally: no variables, no home folder.
        {"/x/$HOME/y", "/x/$HOME/y"},
        {"~/a", cwd + "/~/a"},
        {"~a.nsi", cwd + "/~a.nsi"},
    };
    for (const auto& c : cases) {
        // The loop shares one EXPECT line, so the trace names the input that failed.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Str(NormalisePath(wxString::FromUTF8(c.path))), c.expected);
    }
}

TEST(Paths, SamePath)
{
    const std::string t = TestFolder() + "/work";
    ASSERT_TRUE(WriteFileBytes(t + "/File.nsi", "a"));
    ASSERT_TRUE(WriteFileBytes(t + "/Other.nsi", "a"));
    // A symbolic link and a hard link to File.nsi test sameness by the file's identity rather than
    // by how the path is spelled.
    ASSERT_EQ(::symlink((t + "/File.nsi").c_str(), (t + "/link.nsi").c_str()), 0);
    ASSERT_EQ(::link((t + "/File.nsi").c_str(), (t + "/hard.nsi").c_str()), 0);
    // Paths to files that do not exist count as the same only when they normalise to the same
    // text, as with missing.nsi and ./missing.nsi.
    const struct {
        std::string a;
        std::string b;
        bool same;
    } cases[] = {
        {t + "/File.nsi", t + "/File.nsi", true},
        {t + "/File.nsi", t + "/sub/../File.nsi", true},
        {t + "/File.nsi", t + "//./File.nsi", true},
        {t + "/File.nsi", t + "/link.nsi", true},
        {t + "/File.nsi", t + "/hard.nsi", true},
        {t + "/File.nsi", t + "/Other.nsi", false},
        // Case matters on this file system.
        {t + "/File.nsi", t + "/file.nsi", false},
        {t + "/File.nsi", t + "/FILE.NSI", false},
        {t + "/missing.nsi", t + "/./missing.nsi", true},
        {t + "/missing.nsi", t + "/Missing.nsi", false},
        // An empty path names no file.
        {"", "", false},
        {t + "/File.nsi", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        EXPECT_EQ(SamePath(wxString::FromUTF8(c.a), wxString::FromUTF8(c.b)), c.same);
        // Each pair is checked in both orders, so SamePath must give the same answer either way
        // round.
        EXPECT_EQ(SamePath(wxString::FromUTF8(c.b), wxString::FromUTF8(c.a)), c.same);
    }
}

TEST(Paths, JoinPath)
{
    // An absolute name replaces the folder, a trailing slash on the folder is not doubled, a
    // leading "./" is dropped, and spaces and tildes are kept as plain characters.
    const struct {
        const char* folder;
        const char* name;
        const char* expected;
    } cases[] = {
        {"/a", "b", "/a/b"},
        {"/a/", "b", "/a/b"},
        {"/a", "b/c.txt", "/a/b/c.txt"},
        {"/", "x", "/x"},
        {"/a", "/abs/name", "/abs/name"},
        {"/a b", "Orvik Lum", "/a b/Orvik Lum"},
        {"/a", "~b/~c", "/a/~b/~c"},
        {"/a", "./b", "/a/b"},
        // An empty folder must not put the name at the root.
        {"", "Orvik Lum", "Orvik Lum"},
        {"", "Orvik Lum/sessions", "Orvik Lum/sessions"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
        EXPECT_EQ(Str(JoinPath(c.folder, c.name)), c.expected);
    }
}

TEST(Paths, IsRegularFile)
{
    const std::string t = TestFolder() + "/work";
    ASSERT_TRUE(WriteFileBytes(t + "/file", "x"));
    // A link to a regular file counts as one. The FIFO, the folder, a missing path, /dev/null and
    // the empty path do not.
    ASSERT_EQ(::mkfifo((t + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink((t + "/file").c_str(), (t + "/link").c_str()), 0);
    EXPECT_TRUE(IsRegularFile(t + "/file"));
    EXPECT_TRUE(IsRegularFile(t + "/link"));
    EXPECT_FALSE(IsRegularFile(t + "/fifo"));
    EXPECT_FALSE(IsRegularFile(t));
    EXPECT_FALSE(IsRegularFile(t + "/missing"));
    EXPECT_FALSE(IsRegularFile("/dev/null"));
    EXPECT_FALSE(IsRegularFile(""));
}

TEST(Paths, FindExecutableOnPath)
{
    const std::string t = TestFolder() + "/work";
    ASSERT_TRUE(orvik_test::WriteScript(t + "/second/tool", "exit 0\n"));
    ASSERT_TRUE(WriteFileBytes(t + "/first/tool", "not executable"));
    ASSERT_EQ(::mkdir((t + "/first/folder-tool").c_str(), 0700), 0);
    // first comes before second on PATH, but first/tool is not executable and folder-tool is a
    // folder, so the search must pass over both; "tool" is therefore found in second.
    OrvikEnvGuard path("PATH", t + "/first:" + t + "/second");

    EXPECT_EQ(Str(FindExecutableOnPath("tool")), t + "/second/tool");
    EXPECT_EQ(Str(FindExecutableOnPath("folder-tool")), "");
    EXPECT_EQ(Str(FindExecutableOnPath("missing")), "");
    EXPECT_EQ(Str(FindExecutableOnPath("")), "");
    // A path with a slash is not searched for. It is returned as given when it is executable, and
    // empty otherwise, as the two checks show.
    EXPECT_EQ(Str(FindExecutableOnPath(t + "/second/tool")), t + "/second/tool");
    EXPECT_EQ(Str(FindExecutableOnPath(t + "/first/tool")), "");
}

TEST(Paths, FindExecutableOnPathIgnoresTheCurrentFolder)
{
    const std::string t = TestFolder() + "/work";
    ASSERT_TRUE(orvik_test::WriteScript(t + "/here/planted", "exit 0\n"));
    const wxString old_cwd = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(t + "/here"));
    // Each PATH value reaches the working folder in a different way: an empty entry at the start,
    // ".", empty entries after the colons, or a relative entry. The script planted there must not
    // be found through any of them.
    for (const std::string& path : {std::string(":/nonexistent"), std::string("."),
                                    std::string("/nonexistent::"), std::string("../here")}) {
        SCOPED_TRACE(path);
        OrvikEnvGuard guard("PATH", path);
        EXPECT_EQ(Str(FindExecutableOnPath("planted")), "");
    }
    // Puts the working folder back so later tests resolve relative paths as before.
    wxSetWorkingDirectory(old_cwd);
}

TEST(Paths, FollowLinks)
{
    const std::string dir = TestFolder() + "/links";
    ASSERT_TRUE(WriteFileBytes(dir + "/real", "x"));
    // A relative link target is resolved against the link's own folder, a chain of links is
    // followed to its end, and a dangling link gives its missing target.
    ASSERT_EQ(::symlink("real", (dir + "/relative").c_str()), 0);
    ASSERT_EQ(::symlink((dir + "/relative").c_str(), (dir + "/chain").c_str()), 0);
    ASSERT_EQ(::symlink("sub/missing", (dir + "/dangling").c_str()), 0);
    ASSERT_EQ(::symlink("loop-b", (dir + "/loop-a").c_str()), 0);
    // The two loop links point at each other, and the expected result is the starting path, so
    // following must stop rather than cycle.
    ASSERT_EQ(::symlink("loop-a", (dir + "/loop-b").c_str()), 0);
    const struct {
        std::string path;
        std::string followed;
    } cases[] = {
        {dir + "/real", dir + "/real"},
        {dir + "/relative", dir + "/real"},
        {dir + "/chain", dir + "/real"},
        {dir + "/dangling", dir + "/sub/missing"},
        {dir + "/loop-a", dir + "/loop-a"},
        {dir + "/none", dir + "/none"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.followed, std::string(FollowLinks(wxString::FromUTF8(c.path)).utf8_str()));
    }
}

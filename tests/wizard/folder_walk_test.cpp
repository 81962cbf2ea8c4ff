#include "wizard/folder_walk.h"

#include "support/root_guard.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

using orvik_test::TestFolder;
using orvik_test::WriteFileBytes;

struct Found {
    std::string path;
    std::string trail; // sub-folder names joined with "/"

    bool operator==(const Found&) const = default;
};

std::vector<Found> Files(const OrvikFolderWalk& walk, const std::string& root)
{
    std::vector<Found> found;
    for (const OrvikFolderFile& file : walk.files) {
        std::string trail;
        for (const wxString& name : file.subfolders)
            trail += (trail.empty() ? "" : "/") + std::string(name.utf8_str());
        std::string path(file.path.utf8_str());
        if (path.starts_with(root + "/"))
            path = path.substr(root.size() + 1);
        found.push_back({path, trail});
    }
    return found;
}

void PrintTo(const Found& found, std::ostream* out)
{
    *out << found.path << " in [" << found.trail << "]";
}

TEST(FolderWalk, FilesBeforeSubfoldersSortedAndHiddenLeftOut)
{
    const std::string root = TestFolder() + "/tree";
    for (const char* file : {"b.txt", "a.txt", ".hidden", "B/b1.txt", "A/a1.txt", "A/deep/d.txt",
                             ".secret/s.txt", "caf\xc3\xa9 $1/x.txt"})
        ASSERT_TRUE(WriteFileBytes(root + "/" + file, "x"));
    const OrvikFolderWalk all = WalkFolder(wxString::FromUTF8(root), true);
    EXPECT_EQ(OrvikFolderWalkStop::None, all.stop);
    EXPECT_EQ((std::vector<Found>{{"a.txt", ""},
                                  {"b.txt", ""},
                                  {"A/a1.txt", "A"},
                                  {"A/deep/d.txt", "A/deep"},
                                  {"B/b1.txt", "B"},
                                  {"caf\xc3\xa9 $1/x.txt", "caf\xc3\xa9 $1"}}),
              Files(all, root));

    const OrvikFolderWalk own = WalkFolder(wxString::FromUTF8(root), false);
    EXPECT_EQ((std::vector<Found>{{"a.txt", ""}, {"b.txt", ""}}), Files(own, root));
}

// A link back to the folder, or to /, would make the walk endless; a link
// to a file is that file.
TEST(FolderWalk, LinksToFoldersAreNotFollowed)
{
    const std::string root = TestFolder() + "/links";
    ASSERT_TRUE(WriteFileBytes(root + "/real.txt", "x"));
    ASSERT_TRUE(WriteFileBytes(TestFolder() + "/outside/elsewhere.txt", "y"));
    ASSERT_EQ(0, symlink(".", (root + "/loop").c_str()));
    ASSERT_EQ(0, symlink("/", (root + "/z:").c_str()));
    ASSERT_EQ(0, symlink("../outside/elsewhere.txt", (root + "/to-file.txt").c_str()));
    ASSERT_EQ(0, symlink("missing.txt", (root + "/broken.txt").c_str()));
    // A FIFO would block makensis when it reads the file.
    ASSERT_EQ(0, mkfifo((root + "/pipe").c_str(), 0600));

    const OrvikFolderWalk walk = WalkFolder(wxString::FromUTF8(root), true);
    EXPECT_EQ(OrvikFolderWalkStop::None, walk.stop);
    EXPECT_EQ((std::vector<Found>{{"real.txt", ""}, {"to-file.txt", ""}}), Files(walk, root));
}

TEST(FolderWalk, StopsAtItsLimitsAndAddsNothing)
{
    const std::string root = TestFolder() + "/big";
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(WriteFileBytes(root + "/sub/f" + std::to_string(i), "x"));
    ASSERT_TRUE(WriteFileBytes(root + "/1/2/3/deep.txt", "x"));

    struct Case {
        std::size_t max_files;
        int max_depth;
        OrvikFolderWalkStop stop;
        std::size_t found;
    };
    const Case cases[] = {
        {6, 3, OrvikFolderWalkStop::None, 6},
        {5, 3, OrvikFolderWalkStop::TooManyFiles, 0},
        {6, 2, OrvikFolderWalkStop::TooDeep, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.max_files << " files, depth " << c.max_depth);
        const OrvikFolderWalk walk =
            WalkFolder(wxString::FromUTF8(root), true, {c.max_files, c.max_depth});
        EXPECT_EQ(c.stop, walk.stop);
        EXPECT_EQ(c.found, walk.files.size());
    }
    // Without sub-folders the depth does not matter.
    EXPECT_EQ(OrvikFolderWalkStop::None, WalkFolder(wxString::FromUTF8(root), false, {1, 0}).stop);
}

TEST(FolderWalk, MissingFolderOrUnwritableNamesGiveNothing)
{
    EXPECT_TRUE(WalkFolder(wxString::FromUTF8(TestFolder() + "/none"), true).files.empty());
    EXPECT_TRUE(WalkFolder(wxString(), true).files.empty());
    // A line break cannot be written into a script line.
    const std::string root = TestFolder() + "/names";
    ASSERT_TRUE(WriteFileBytes(root + "/two\nlines.txt", "x"));
    ASSERT_TRUE(WriteFileBytes(root + "/one line.txt", "x"));
    EXPECT_EQ((std::vector<Found>{{"one line.txt", ""}}),
              Files(WalkFolder(wxString::FromUTF8(root), true), root));
}

// The script is UTF-8, makensis reads a backslash as a separator, and the
// uninstaller's Delete takes * and ? as wildcards: such names are left out,
// and counted, files and folders alike (what a folder holds is not counted).
TEST(FolderWalk, NamesTheScriptCannotHoldAreLeftOutAndCounted)
{
    const std::string root = TestFolder() + "/odd";
    for (const char* file :
         {"ok.txt", "a\\b.txt", "Q*bert.exe", "what?.txt", "say \"hi\".txt", "a<b>.txt",
          "pipe|.txt", "c:d.txt", "tab\there.txt", "latin\xe9.txt", "bad\\dir/inner.txt",
          "star*dir/x.txt", "\xff\xfe/y.txt", "good/caf\xc3\xa9.txt"})
        ASSERT_TRUE(WriteFileBytes(root + "/" + file, "x"));
    const OrvikFolderWalk walk = WalkFolder(wxString::FromUTF8(root), true);
    EXPECT_EQ(OrvikFolderWalkStop::None, walk.stop);
    EXPECT_EQ((std::vector<Found>{{"ok.txt", ""}, {"good/caf\xc3\xa9.txt", "good"}}),
              Files(walk, root));
    EXPECT_EQ(12u, walk.left_out);
    EXPECT_EQ(2u, walk.not_utf8);

    // Without sub-folders, only the folder's own files count.
    EXPECT_EQ(9u, WalkFolder(wxString::FromUTF8(root), false).left_out);
    // A chosen folder whose own name is not UTF-8 gives nothing.
    const std::string latin = TestFolder() + "/latin\xe9";
    ASSERT_TRUE(WriteFileBytes(latin + "/z.txt", "x"));
    const OrvikFolderWalk none = WalkFolder(wxString(latin.c_str(), *wxConvFileName), true);
    EXPECT_TRUE(none.files.empty());
}

TEST(FolderWalk, ChosenFilesFollowTheWalksRules)
{
    const struct {
        const char* path;
        const char* problem; // a piece of it; "" when the file may be added
    } cases[] = {
        {"/src/app.exe", ""},
        {"/src/caf\xc3\xa9 $1;#.txt", ""},
        {"/src/Q*bert.exe", "the character '*'"},
        {"/src/c:d.txt", "the character ':'"},
        {"/src/a\\b.txt", "backslash"},
        {"/src\\x/a.txt", "backslash"},
        {"/src:/a.txt", ""}, // folders of this machine may hold what they like
    };
    for (const auto& c : cases) {
        const std::string problem(FindSourceFileProblem(wxString::FromUTF8(c.path)).utf8_str());
        if (c.problem[0] == '\0')
            EXPECT_EQ("", problem) << c.path;
        else
            EXPECT_NE(std::string::npos, problem.find(c.problem)) << c.path << ": " << problem;
    }
}

// A sub-folder the user cannot read is named, not left out without a word;
// the message says so together with the names left out.
TEST(FolderWalk, UnreadableFoldersAreReported)
{
    const std::string root = TestFolder() + "/locked_walk";
    ASSERT_TRUE(WriteFileBytes(root + "/app.exe", "x"));
    ASSERT_TRUE(WriteFileBytes(root + "/locked/data.dll", "x"));
    ASSERT_TRUE(WriteFileBytes(root + "/open/deeper/shut/x.txt", "x"));
    ASSERT_TRUE(WriteFileBytes(root + "/CON.txt", "x"));
    ASSERT_EQ(0, ::chmod((root + "/locked").c_str(), 0));
    ASSERT_EQ(0, ::chmod((root + "/open/deeper/shut").c_str(), 0));
    OrvikFolderWalk walk;
    {
        orvik_test::OrvikRootGuard checks;
        if (!checks.Active()) {
            ::chmod((root + "/locked").c_str(), 0755);
            ::chmod((root + "/open/deeper/shut").c_str(), 0755);
            GTEST_SKIP() << "cannot drop the permission override";
        }
        walk = WalkFolder(wxString::FromUTF8(root), true);
    }
    ::chmod((root + "/locked").c_str(), 0755);
    ::chmod((root + "/open/deeper/shut").c_str(), 0755);

    EXPECT_EQ((std::vector<Found>{{"app.exe", ""}}), Files(walk, root));
    EXPECT_EQ(1u, walk.left_out);
    ASSERT_EQ(2u, walk.unreadable.size());
    EXPECT_EQ(wxString::FromUTF8(root + "/locked"), walk.unreadable[0]);
    EXPECT_EQ(wxString::FromUTF8(root + "/open/deeper/shut"), walk.unreadable[1]);

    const std::string message(DescribeLeftOut(walk, wxString::FromUTF8(root)).utf8_str());
    EXPECT_NE(std::string::npos, message.find("1 file or folder of the folder '" + root +
                                              "' was left out"))
        << message;
    EXPECT_NE(std::string::npos, message.find("2 folders could not be read, so the files in them "
                                              "are missing:\n" +
                                              root + "/locked\n" + root + "/open/deeper/shut"))
        << message;
    // Nothing missed, nothing said.
    EXPECT_EQ("", DescribeLeftOut(WalkFolder(wxString::FromUTF8(root + "/open"), true),
                                  wxString::FromUTF8(root + "/open")));
}

} // namespace

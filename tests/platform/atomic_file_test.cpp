#include "platform/atomic_file.h"
#include "support/failing_writes.h"
#include "support/root_guard.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using orvik_test::FailingWrites;
using orvik_test::OrvikRootGuard;
using orvik_test::ReadFileBytes;
using orvik_test::TestFolder;
using orvik_test::WriteFileBytes;

std::string WorkPath(const std::string& name)
{
    return TestFolder() + "/work/" + name;
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

unsigned Mode(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_old;
};

TEST(AtomicFileWrite, ReplacesContentKeepingModeAndLeavesNoTemporaryFile)
{
    const std::string path = WorkPath("script.nsi");
    ASSERT_TRUE(WriteFileBytes(path, "old content that is longer\n"));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    std::string error = "untouched";
    ASSERT_TRUE(WriteFileAtomically(path, std::string("new\0bytes\r\n", 11), &error));
    EXPECT_EQ(ReadFileBytes(path), std::string("new\0bytes\r\n", 11));
    EXPECT_EQ(Mode(path), 0640u);
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(Entries(WorkPath("")), std::vector<std::string>{"script.nsi"});

    ASSERT_TRUE(WriteFileAtomically(path, "", nullptr));
    EXPECT_EQ(ReadFileBytes(path), "");
    EXPECT_EQ(Mode(path), 0640u);
}

TEST(AtomicFileWrite, NewFileTakesTheUmask)
{
    const std::pair<mode_t, unsigned> cases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
    for (const auto& [mask, mode] : cases) {
        const std::string path = WorkPath("new-" + std::to_string(mode));
        ScopedUmask umask(mask);
        ASSERT_TRUE(WriteFileAtomically(path, "x", nullptr));
        EXPECT_EQ(Mode(path), mode) << std::oct << mask;
    }
}

TEST(AtomicFileWrite, ThroughALinkReplacesItsTarget)
{
    const std::string target = WorkPath("sub/real.nsh");
    const std::string link = WorkPath("link.nsh");
    ASSERT_TRUE(WriteFileBytes(target, "old"));
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    fs::create_symlink("sub/real.nsh", link);

    ASSERT_TRUE(WriteFileAtomically(link, "new", nullptr));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "sub/real.nsh");
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_EQ(Mode(target), 0600u);
    EXPECT_EQ(Entries(WorkPath("sub")), std::vector<std::string>{"real.nsh"});

    // A link to a file not made yet stays a link; the write makes the file.
    const std::string dangling = WorkPath("new.nsh");
    fs::create_symlink("sub/made.nsh", dangling);
    ASSERT_TRUE(WriteFileAtomically(dangling, "made", nullptr));
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(ReadFileBytes(WorkPath("sub/made.nsh")), "made");
}

TEST(AtomicFileWrite, RefusesWhatIsNotARegularFile)
{
    const std::string folder = WorkPath("folder");
    const std::string fifo = WorkPath("fifo");
    fs::create_directories(folder);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    for (const std::string& path : {folder, fifo}) {
        std::string error;
        // A FIFO without a reader would block an open for writing.
        EXPECT_FALSE(WriteFileAtomically(path, "x", &error));
        EXPECT_NE(error.find("\"" + path + "\""), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Entries(WorkPath("")), (std::vector<std::string>{"fifo", "folder"}));

    std::string error;
    EXPECT_FALSE(WriteFileAtomically(WorkPath("missing/x.nsi"), "x", &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_FALSE(WriteFileAtomically(WorkPath(""), "x", &error));
    EXPECT_FALSE(WriteFileAtomically("", "x", &error));
}

TEST(AtomicFileWrite, FullDiskLeavesTheOldFile)
{
    const std::string path = WorkPath("session.ose");
    const std::string old_bytes = "[old]\nk=v\n";
    const std::string new_bytes(100000, 'n');
    ASSERT_TRUE(WriteFileBytes(path, old_bytes));

    for (const long long after : {0LL, 1LL, 65536LL, 99999LL}) {
        FailingWrites failure(after);
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(path, new_bytes, &error)) << after;
        EXPECT_EQ(error, "Could not write \"" + path + "\": No space left on device");
        EXPECT_EQ(ReadFileBytes(path), old_bytes);
        EXPECT_EQ(Entries(WorkPath("")), std::vector<std::string>{"session.ose"});
    }
    // Room for exactly the new content is enough.
    FailingWrites failure(static_cast<long long>(new_bytes.size()));
    EXPECT_TRUE(WriteFileAtomically(path, new_bytes, nullptr));
    EXPECT_EQ(ReadFileBytes(path), new_bytes);
}

TEST(AtomicFileWrite, ReadOnlyFolderOrFileLeavesTheOldFile)
{
    const std::string folder = WorkPath("locked");
    const std::string in_locked = folder + "/a.nsi";
    const std::string read_only = WorkPath("read-only.nsi");
    ASSERT_TRUE(WriteFileBytes(in_locked, "old a"));
    ASSERT_TRUE(WriteFileBytes(read_only, "old b"));
    ASSERT_EQ(::chmod(read_only.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);

    {
        OrvikRootGuard checks;
        if (!checks.Active())
            GTEST_SKIP() << "cannot drop the permission override";
        for (const std::string& path : {in_locked, folder + "/new.nsi", read_only}) {
            std::string error;
            EXPECT_FALSE(WriteFileAtomically(path, "new", &error)) << path;
            EXPECT_EQ(error, "Could not write \"" + path + "\": Permission denied");
        }
    }
    EXPECT_EQ(ReadFileBytes(in_locked), "old a");
    EXPECT_EQ(ReadFileBytes(read_only), "old b");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"a.nsi"});
    EXPECT_EQ(Entries(WorkPath("")), (std::vector<std::string>{"locked", "read-only.nsi"}));
}

} // namespace

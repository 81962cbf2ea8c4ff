#include "platform/atomic_file.h"
#include "platform/child_process.h"
#include "platform/unique_fd.h"
#include "support/failing_writes.h"
#include "support/killed_save.h"
#include "support/root_guard.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using orvik_test::FailingWrites;
using orvik_test::KillSaveAt;
using orvik_test::OrvikRootGuard;
using orvik_test::ReadFileBytes;
using orvik_test::ReadLine;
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

ino_t Inode(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

std::string Attribute(const std::string& path, const char* name)
{
    char value[256];
    const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? std::string() : std::string(value, static_cast<std::size_t>(size));
}

// Where a write in place keeps the old content while it writes: the user's
// data folder (the test's own).
std::string BackupFolder()
{
    const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/Orvik Lum/backups";
    fs::create_directories(folder);
    return folder;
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

TEST(AtomicFileWrite, ReadOnlyFolderIsWrittenInPlaceReadOnlyFileIsRefused)
{
    const std::string folder = WorkPath("locked");
    const std::string in_locked = folder + "/a.nsi";
    const std::string read_only = WorkPath("read-only.nsi");
    ASSERT_TRUE(WriteFileBytes(in_locked, "old a"));
    ASSERT_TRUE(WriteFileBytes(read_only, "old b"));
    ASSERT_EQ(::chmod(in_locked.c_str(), 0640), 0);
    ASSERT_EQ(::chmod(read_only.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const ino_t inode = Inode(in_locked);

    {
        OrvikRootGuard checks;
        if (!checks.Active())
            GTEST_SKIP() << "cannot drop the permission override";
        // A file the user may write, in a folder where no file may be made.
        std::string error;
        EXPECT_TRUE(WriteFileAtomically(in_locked, "new content, longer than the old", &error))
            << error;
        for (const std::string& path : {folder + "/new.nsi", read_only}) {
            EXPECT_FALSE(WriteFileAtomically(path, "new", &error)) << path;
            EXPECT_EQ(error, "Could not write \"" + path + "\": Permission denied");
        }
    }
    EXPECT_EQ(ReadFileBytes(in_locked), "new content, longer than the old");
    EXPECT_EQ(Inode(in_locked), inode);
    EXPECT_EQ(Mode(in_locked), 0640u);
    EXPECT_EQ(ReadFileBytes(read_only), "old b");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"a.nsi"});
    EXPECT_EQ(Entries(WorkPath("")), (std::vector<std::string>{"locked", "read-only.nsi"}));
    // The copy of the old content went once the new one was safe.
    EXPECT_TRUE(Entries(BackupFolder()).empty());

    // Shorter content cuts the file where it ends.
    {
        OrvikRootGuard checks;
        ASSERT_TRUE(WriteFileAtomically(in_locked, "short", nullptr));
    }
    EXPECT_EQ(ReadFileBytes(in_locked), "short");
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
}

TEST(AtomicFileWrite, HardLinksKeepShowingOneFile)
{
    const std::string path = WorkPath("script.nsi");
    const std::string other = WorkPath("other-name.nsi");
    ASSERT_TRUE(WriteFileBytes(path, "old\r\n"));
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    fs::create_hard_link(path, other);

    ASSERT_TRUE(WriteFileAtomically(path, "new\r\n", nullptr));
    EXPECT_EQ(ReadFileBytes(path), "new\r\n");
    EXPECT_EQ(ReadFileBytes(other), "new\r\n");
    EXPECT_EQ(Inode(path), Inode(other));
    EXPECT_EQ(Mode(path), 0604u);
    EXPECT_EQ(Entries(WorkPath("")), (std::vector<std::string>{"other-name.nsi", "script.nsi"}));
    EXPECT_TRUE(Entries(BackupFolder()).empty());
}

TEST(AtomicFileWrite, FailedWriteInPlacePutsTheOldContentBack)
{
    const std::string path = WorkPath("linked.nsi");
    const std::string old_bytes = "Name old\r\n";
    const std::string new_bytes(100000, 'n');
    ASSERT_TRUE(WriteFileBytes(path, old_bytes));
    fs::create_hard_link(path, WorkPath("second-link.nsi"));

    {
        // Room for the old content, not for the new.
        FailingWrites full(20);
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(path, new_bytes, &error));
        EXPECT_EQ(error, "Could not write \"" + path +
                             "\": No space left on device (written in place); its old content "
                             "was put back");
        EXPECT_EQ(ReadFileBytes(path), old_bytes);
        EXPECT_TRUE(Entries(BackupFolder()).empty());
    }
    {
        // Not even room to put the old content back: the copy stays.
        FailingWrites full(0);
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(path, new_bytes, &error));
        // The copy and the marker that names the file it belongs to.
        const std::vector<std::string> kept = Entries(BackupFolder());
        ASSERT_EQ(kept.size(), 2u);
        const std::string copy = BackupFolder() + "/" + kept[0];
        EXPECT_EQ(ReadFileBytes(copy + ".target"), path + "\n");
        EXPECT_EQ(error, "Could not write \"" + path +
                             "\": No space left on device (written in place); its old content "
                             "is in \"" +
                             copy + "\"");
        EXPECT_EQ(ReadFileBytes(copy), old_bytes);
        EXPECT_EQ(Mode(copy), 0600u);
    }
}

// The test's own user attribute and an ACL that lets one more user read.
TEST(AtomicFileWrite, ExtendedAttributesAndAclSurvive)
{
    const std::string path = WorkPath("attributes.nsi");
    ASSERT_TRUE(WriteFileBytes(path, "old"));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    if (::setxattr(path.c_str(), "user.orvik.test", "kept", 4, 0) != 0)
        GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
    // version 2; user::rw-, user:65534:r--, group::r--, mask::r--, other::---
    const std::vector<std::uint32_t> acl = {2,          0x00060001, 0xFFFFFFFF, 0x00040002,
                                            65534,      0x00040004, 0xFFFFFFFF, 0x00040010,
                                            0xFFFFFFFF, 0x00000020, 0xFFFFFFFF};
    const bool has_acl = ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(),
                                    acl.size() * sizeof acl[0], 0) == 0;

    ASSERT_TRUE(WriteFileAtomically(path, "new", nullptr));
    EXPECT_EQ(ReadFileBytes(path), "new");
    EXPECT_EQ(Attribute(path, "user.orvik.test"), "kept");
    EXPECT_EQ(Mode(path), 0640u);
    if (has_acl) {
        const std::string stored = Attribute(path, "system.posix_acl_access");
        ASSERT_EQ(stored.size(), acl.size() * sizeof acl[0]);
        EXPECT_EQ(std::memcmp(stored.data(), acl.data(), stored.size()), 0);
    }
}

namespace {

// Where the pause seam finds the write it stops.
std::string g_paused_folder;
unsigned g_temporary_mode = 0;
int g_other_user_read = -1;

std::string TemporaryIn(const std::string& folder)
{
    for (const std::string& name : Entries(folder))
        if (name.find(".tmp-") != std::string::npos)
            return folder + "/" + name;
    return std::string();
}

// Runs as user 65534: 0 when it can read `readable` but not `secret`, 1
// when it can read `secret`, 2 when it cannot even read `readable`.
int OtherUserReads(const std::string& secret, const std::string& readable)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setresgid(65534, 65534, 65534) != 0 || ::setgroups(0, nullptr) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(3);
        const int open_readable = ::open(readable.c_str(), O_RDONLY);
        if (open_readable < 0)
            ::_exit(2);
        ::_exit(::open(secret.c_str(), O_RDONLY) >= 0 ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void LookAtTheTemporaryFile()
{
    const std::string temp = TemporaryIn(g_paused_folder);
    g_temporary_mode = Mode(temp);
    if (::geteuid() == 0)
        g_other_user_read = OtherUserReads(temp, g_paused_folder + "/public.txt");
}

} // namespace

// Another user who may read the folder never gets to read the new content
// of a file that is not theirs to read.
TEST(AtomicFileWrite, TemporaryFileIsTheOwnersAlone)
{
    // A folder every user may enter, unlike the test's own.
    char templ[] = "/tmp/orvik-atomic-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    const std::string folder = templ;
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    const std::string path = folder + "/secret.nsi";
    ASSERT_TRUE(WriteFileBytes(path, "old"));
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileBytes(folder + "/public.txt", "anyone"));
    ASSERT_EQ(::chmod((folder + "/public.txt").c_str(), 0644), 0);
    ScopedUmask umask(022);

    g_paused_folder = folder;
    g_other_user_read = -1;
    SetAtomicWritePauseForTests(LookAtTheTemporaryFile);
    const bool written = WriteFileAtomically(path, "the new secret", nullptr);
    SetAtomicWritePauseForTests(nullptr);
    EXPECT_TRUE(written);
    EXPECT_EQ(g_temporary_mode & 077, 0u) << std::oct << g_temporary_mode;
    if (::geteuid() == 0) {
        EXPECT_EQ(g_other_user_read, 0);
    }
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(ReadFileBytes(path), "the new secret");
    fs::remove_all(folder);
}

// A save killed outright leaves its temporary file; the next save of the
// file removes it, but not that of a save still running.
TEST(AtomicFileWrite, LeftoversOfKilledSavesGo)
{
    const std::string path = WorkPath("killed.nsi");
    ASSERT_TRUE(WriteFileBytes(path, "old"));
    struct Saver {
        OrvikChildProcess process;
        OrvikUniqueFd output;
    };
    auto start_saver = [&path](Saver* saver) {
        int fds[2];
        ASSERT_EQ(0, ::pipe2(fds, O_CLOEXEC));
        saver->output.reset(fds[0]);
        OrvikUniqueFd write_end(fds[1]);
        OrvikChildOptions options;
        options.stdout_fd = write_end.get();
        ASSERT_EQ(0, saver->process.Spawn({ORVIK_SPAWN_HELPER_PATH, "save", path}, options));
        // Its id once the temporary file holds bytes.
        ASSERT_EQ(ReadLine(saver->output.get(), 30000), std::to_string(saver->process.pid()));
    };
    // The one still running first: each save clears what is left before it.
    Saver running;
    start_saver(&running);
    Saver killed;
    start_saver(&killed);
    ::kill(killed.process.pid(), SIGKILL);
    killed.process.WaitReap();

    const std::string killed_prefix =
        ".killed.nsi.tmp-" + std::to_string(killed.process.pid()) + "-";
    const std::string running_prefix =
        ".killed.nsi.tmp-" + std::to_string(running.process.pid()) + "-";
    auto leftovers = [&](const std::string& prefix) {
        int count = 0;
        for (const std::string& name : Entries(WorkPath("")))
            count += name.compare(0, prefix.size(), prefix) == 0;
        return count;
    };
    ASSERT_EQ(leftovers(killed_prefix), 1);
    ASSERT_EQ(leftovers(running_prefix), 1);

    ASSERT_TRUE(WriteFileAtomically(path, "new", nullptr));
    EXPECT_EQ(ReadFileBytes(path), "new");
    EXPECT_EQ(leftovers(killed_prefix), 0);
    EXPECT_EQ(leftovers(running_prefix), 1);

    // Read again while the other save still runs, with the folder settled
    // (a folder read is reused until the folder changes): its file stays,
    // and goes at the next save once it is dead, the folder unchanged.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(CutSavesOf(path).empty());
    EXPECT_EQ(leftovers(running_prefix), 1);
    running.process.SignalGroup(SIGKILL);
    running.process.WaitReap();
    ASSERT_TRUE(WriteFileAtomically(path, "newer", nullptr));
    EXPECT_EQ(Entries(WorkPath("")), std::vector<std::string>{"killed.nsi"});

    // A leftover that comes after the settled folder was read is seen: the
    // folder's change makes it read again.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(CutSavesOf(path).empty());
    ASSERT_TRUE(WriteFileBytes(WorkPath(killed_prefix + "late"), "cut"));
    ASSERT_EQ(leftovers(killed_prefix), 1);
    ASSERT_TRUE(WriteFileAtomically(path, "newest", nullptr));
    EXPECT_EQ(Entries(WorkPath("")), std::vector<std::string>{"killed.nsi"});
}

// Every way a disk says no fails the save alike, whether the file is
// replaced or written in place: the reason named, the file as it was, and
// nothing of the write left, beside it or among the backups.
TEST(AtomicFileWrite, EveryFailedWriteLeavesTheOldFileAndNothingElse)
{
    const std::string path = WorkPath("script.nsi");
    const std::string old_bytes(3000, 'o');
    const std::string new_bytes(200000, 'n');
    for (const bool linked : {false, true}) {
        for (const int err : {ENOSPC, EDQUOT, EFBIG, EIO}) {
            SCOPED_TRACE(std::string(std::strerror(err)) + (linked ? ", in place" : ""));
            fs::remove_all(WorkPath(""));
            ASSERT_TRUE(WriteFileBytes(path, old_bytes));
            if (linked)
                fs::create_hard_link(path, WorkPath("link.nsi"));
            const std::vector<std::string> before = Entries(WorkPath(""));
            std::string error;
            {
                FailingWrites failure(65536, err);
                EXPECT_FALSE(WriteFileAtomically(path, new_bytes, &error));
            }
            EXPECT_EQ(error, "Could not write \"" + path + "\": " + std::strerror(err) +
                                 (linked ? " (written in place); its old content was put back"
                                         : ""));
            EXPECT_EQ(ReadFileBytes(path), old_bytes);
            EXPECT_EQ(Entries(WorkPath("")), before);
            EXPECT_TRUE(Entries(BackupFolder()).empty());
        }
    }
}

namespace {

// Runs the helper to its end; what it printed.
std::string RunHelper(const std::vector<std::string>& args)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return "no pipe";
    OrvikUniqueFd output(fds[0]);
    OrvikChildProcess process;
    {
        OrvikUniqueFd write_end(fds[1]);
        OrvikChildOptions options;
        options.stdout_fd = write_end.get();
        std::vector<std::string> argv = {ORVIK_SPAWN_HELPER_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        if (process.Spawn(argv, options) != 0)
            return "not started";
    }
    const std::string line = ReadLine(output.get(), 30000);
    process.WaitReap();
    return line;
}

} // namespace

// With a file-size limit (`ulimit -f 100`) a save beyond it fails with
// EFBIG, and the writer lives on: the file as it was, no temporary file, no
// cut copy of the old content.
TEST(AtomicFileWrite, AFileSizeLimitFailsTheSaveAndLeavesNothing)
{
    const std::string path = WorkPath("big.nsi");
    const std::string limit = std::to_string(100 * 1024);
    const std::string too_large = std::string(std::strerror(EFBIG));
    const struct {
        const char* what;
        std::size_t old_size;
        bool linked;
        std::string reason;
    } cases[] = {
        {"replaced", 200 * 1024, false, too_large},
        {"in place", 90 * 1024, true, too_large + " (written in place); its old content was put back"},
        {"old content too large to copy", 210 * 1024, true,
         "no copy of its old content could be kept before writing it in place: " + too_large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(WorkPath(""));
        const std::string old_bytes(c.old_size, 'o');
        ASSERT_TRUE(WriteFileBytes(path, old_bytes));
        if (c.linked)
            fs::create_hard_link(path, WorkPath("link.nsi"));
        const std::vector<std::string> before = Entries(WorkPath(""));
        EXPECT_EQ(RunHelper({"save-limited", path, std::to_string(205 * 1024), limit}),
                  "Could not write \"" + path + "\": " + c.reason);
        EXPECT_EQ(ReadFileBytes(path), old_bytes);
        EXPECT_EQ(Entries(WorkPath("")), before);
        EXPECT_TRUE(Entries(BackupFolder()).empty());
    }
    // Within the limit the same save goes through.
    fs::remove_all(WorkPath(""));
    ASSERT_TRUE(WriteFileBytes(path, "old"));
    EXPECT_EQ(RunHelper({"save-limited", path, std::to_string(50 * 1024), limit}), "saved");
    EXPECT_EQ(ReadFileBytes(path), std::string(50 * 1024, 'n'));
}

// A write in place killed half-way (kill -9, the OOM killer) leaves the file
// part new, part old; the copy of the old text is found by the file's every
// name until the file is whole again, and a copy cut by the kill is never
// offered.
TEST(AtomicFileWrite, AWriteInPlaceKilledHalfWayLeavesTheOldTextToOffer)
{
    const std::string path = WorkPath("linked.nsi");
    const std::string other = WorkPath("other.nsi");
    const std::string old_bytes(2 << 20, 'o');
    ASSERT_TRUE(WriteFileBytes(path, old_bytes));
    fs::create_hard_link(path, other);

    // Killed while it keeps the old content: nothing to offer, and the cut
    // copy goes at the next look.
    ASSERT_NO_FATAL_FAILURE(KillSaveAt(path, 1 << 20, "copy"));
    EXPECT_EQ(ReadFileBytes(path), old_bytes);
    EXPECT_EQ(Entries(BackupFolder()).size(), 1u);
    EXPECT_TRUE(CutSavesOf(path).empty());
    EXPECT_TRUE(Entries(BackupFolder()).empty());

    // Killed while it writes: the file is mixed, the copy offered.
    ASSERT_NO_FATAL_FAILURE(KillSaveAt(path, 1 << 20, "new"));
    const std::string mixed = ReadFileBytes(path);
    ASSERT_EQ(mixed.size(), old_bytes.size());
    EXPECT_EQ(mixed.substr(0, 64 * 1024), std::string(64 * 1024, 'n'));
    EXPECT_EQ(mixed.back(), 'o');
    for (const std::string& name : {path, other}) {
        const std::vector<std::string> cut = CutSavesOf(name);
        ASSERT_EQ(cut.size(), 1u) << name;
        EXPECT_EQ(ReadFileBytes(cut[0]), old_bytes);
    }
    // Dropped, it is gone for good.
    DropCutSave(CutSavesOf(path).at(0));
    EXPECT_TRUE(CutSavesOf(path).empty());
    EXPECT_TRUE(Entries(BackupFolder()).empty());

    // Once the file is whole again, by the old text put back or by a save
    // of the new, the copy goes without a word.
    for (const bool by_save : {false, true}) {
        SCOPED_TRACE(by_save ? "saved" : "old text back");
        ASSERT_TRUE(WriteFileBytes(path, old_bytes));
        ASSERT_NO_FATAL_FAILURE(KillSaveAt(path, 1 << 20, "new"));
        ASSERT_EQ(Entries(BackupFolder()).size(), 2u);
        if (by_save) {
            ASSERT_TRUE(WriteFileAtomically(other, "fresh", nullptr));
        } else {
            std::string error;
            ASSERT_TRUE(WriteFileAtomically(WorkPath("unrelated.nsi"), "x", &error)) << error;
            EXPECT_EQ(Entries(BackupFolder()).size(), 2u);
            // As a user copying the old text back by hand.
            OrvikUniqueFd fd(::open(path.c_str(), O_WRONLY));
            ASSERT_EQ(::pwrite(fd.get(), old_bytes.data(), 64 * 1024, 0), 64 * 1024);
            EXPECT_TRUE(CutSavesOf(path).empty());
        }
        EXPECT_TRUE(Entries(BackupFolder()).empty());
    }
}

} // namespace

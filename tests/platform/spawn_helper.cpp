// Stands in for the program in the tests of a program killed outright.
//
//   orvik_spawn_helper dies|stays         `sleep`, started through the
//                                         child-process layer with the
//                                         parent-death signal or without;
//                                         prints its id
//   orvik_spawn_helper group-dies|group-stays
//                                         a shell that starts `sleep` in the
//                                         background, with a guard of its
//                                         group or without; the shell prints
//                                         the sleep's id
//   orvik_spawn_helper save <path>        saves a file and, once the
//                                         temporary file holds its first
//                                         bytes, prints its own id and waits
//                                         to be killed in the middle of the
//                                         save
//   orvik_spawn_helper save-pieces <path> <bytes> new|copy
//                                         the same for a save of that many
//                                         bytes in pieces of 64 KiB, waiting
//                                         once the file (or, for copy, the
//                                         copy of its old content kept
//                                         before a write in place) holds a
//                                         piece
//   orvik_spawn_helper save-limited <path> <bytes> <limit>
//                                         saves that many bytes with a
//                                         file-size limit of `limit` bytes
//                                         (as `ulimit -f` sets), SIGXFSZ
//                                         ignored as the program does;
//                                         prints "saved" or the error
#include "platform/atomic_file.h"
#include "platform/child_process.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

void PrintIdAndWait()
{
    std::printf("%ld\n", static_cast<long>(::getpid()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

// A save of `size` bytes of 'n' handed over in pieces of 64 KiB.
bool SaveInPieces(const char* path, std::size_t size, std::string* error)
{
    return WriteFileAtomically(
        path,
        [size](const OrvikByteSink& sink) {
            const std::string piece(64 * 1024, 'n');
            for (std::size_t at = 0; at < size; at += piece.size())
                if (!sink(std::string_view(piece).substr(0, size - at)))
                    return false;
            return true;
        },
        error);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "save") == 0) {
        SetAtomicWritePauseForTests(PrintIdAndWait);
        return WriteFileAtomically(argv[2], std::string(1 << 20, 'n'), nullptr) ? 0 : 1;
    }
    if (argc > 4 && std::strcmp(argv[1], "save-pieces") == 0) {
        SetAtomicWritePauseForTests(PrintIdAndWait, std::strcmp(argv[4], "copy") == 0
                                                        ? OrvikWritePausePoint::OldContentCopy
                                                        : OrvikWritePausePoint::NewContent);
        return SaveInPieces(argv[2], std::stoul(argv[3]), nullptr) ? 0 : 1;
    }
    if (argc > 4 && std::strcmp(argv[1], "save-limited") == 0) {
        const rlim_t limit = std::stoul(argv[4]);
        const rlimit fsize{limit, limit};
        IgnoreFileSizeLimitSignal();
        std::string error;
        if (::setrlimit(RLIMIT_FSIZE, &fsize) != 0)
            error = "no limit";
        else if (SaveInPieces(argv[2], std::stoul(argv[3]), &error))
            error = "saved";
        std::printf("%s\n", error.c_str());
        return 0;
    }
    const char* mode = argc > 1 ? argv[1] : "";
    const bool group = std::strncmp(mode, "group-", 6) == 0;
    OrvikChildOptions options;
    options.dies_with_parent = std::strcmp(mode, "stays") != 0;
    options.group_dies_with_program = std::strcmp(mode, "group-dies") == 0;
    options.stdout_fd = group ? kChildInherit : kChildNull;
    OrvikChildProcess child;
    const std::vector<std::string> argv_sleep = {"/bin/sleep", "600"};
    const std::vector<std::string> argv_shell = {"/bin/sh", "-c", "/bin/sleep 600 & echo $!; wait"};
    if (child.Spawn(group ? argv_shell : argv_sleep, options) != 0)
        return 1;
    if (!group) {
        std::printf("%ld\n", static_cast<long>(child.pid()));
        std::fflush(stdout);
    }
    for (;;)
        ::pause();
}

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
#include "platform/atomic_file.h"
#include "platform/child_process.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

void PrintIdAndWait()
{
    std::printf("%ld\n", static_cast<long>(::getpid()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "save") == 0) {
        SetAtomicWritePauseForTests(PrintIdAndWait);
        return WriteFileAtomically(argv[2], std::string(1 << 20, 'n'), nullptr) ? 0 : 1;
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

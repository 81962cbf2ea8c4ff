// Stands in for the program in the tests of a program killed outright.
// "dies" / "stays": starts `sleep` through the child-process layer (with the
// parent-death signal for "dies", without it for "stays"), prints the
// child's id and waits to be killed.
// "save <path>": saves a file and, once the temporary file holds its first
// bytes, prints its own id and waits to be killed in the middle of the save.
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
    OrvikChildOptions options;
    options.dies_with_parent = argc > 1 && std::strcmp(argv[1], "dies") == 0;
    OrvikChildProcess child;
    if (child.Spawn({"/bin/sleep", "600"}, options) != 0)
        return 1;
    std::printf("%ld\n", static_cast<long>(child.pid()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

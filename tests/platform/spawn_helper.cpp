// Stands in for the program in the test of a program killed outright: starts
// `sleep` through the child-process layer (with the parent-death signal for
// "dies", without it for "stays"), prints the child's id and waits to be
// killed.
#include "platform/child_process.h"

#include <cstdio>
#include <cstring>

#include <unistd.h>

int main(int argc, char** argv)
{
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

// A save killed outright (kill -9, the OOM killer) in the middle of its write,
// by the spawn helper that stands in for the program.
#pragma once

#include "platform/child_process.h"
#include "platform/unique_fd.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace orvik_test {

// Starts the helper saving `size` bytes over the file in pieces of 64 KiB and
// kills it where it waits: "new" once the file (or its temporary file) holds
// the first piece, "copy" once the copy of the old content kept before a
// write in place does.
inline void KillSaveAt(const std::string& path, std::size_t size, const char* point)
{
    int fds[2];
    ASSERT_EQ(0, ::pipe2(fds, O_CLOEXEC));
    OrvikUniqueFd output(fds[0]);
    OrvikChildProcess process;
    {
        OrvikUniqueFd write_end(fds[1]);
        OrvikChildOptions options;
        options.stdout_fd = write_end.get();
        ASSERT_EQ(0, process.Spawn({ORVIK_SPAWN_HELPER_PATH, "save-pieces", path,
                                    std::to_string(size), point},
                                   options));
    }
    ASSERT_EQ(ReadLine(output.get(), 30000), std::to_string(process.pid()));
    ::kill(process.pid(), SIGKILL);
    process.WaitReap();
}

} // namespace orvik_test

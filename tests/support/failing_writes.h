// A full disk for the files the program replaces as a whole, while it lives.
#pragma once

#include "platform/atomic_file.h"

namespace orvik_test {

class FailingWrites {
public:
    // Every write stores at most `after_bytes` bytes and then fails with
    // `err` (a full disk by default).
    explicit FailingWrites(long long after_bytes = 0, int err = ENOSPC)
    {
        SetAtomicWriteFailureForTests(after_bytes, err);
    }
    ~FailingWrites() { SetAtomicWriteFailureForTests(-1); }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;
};

} // namespace orvik_test

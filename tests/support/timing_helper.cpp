// Tests that a test of the test support runs in a process of its own, to see
// what the log of a run says. Disabled: they only run when asked for.
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

void Nap()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(TimingHelper, DISABLED_Passes)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

TEST(TimingHelper, DISABLED_WaitsInVain)
{
    EXPECT_TRUE(orvik_test::WaitUntil(
        "a sign that never comes", [] { return false; }, 200, Nap));
}

TEST(TimingHelper, DISABLED_WaitsWithinTheScaledBound)
{
    // Holds after 300 ms: within 200 ms scaled by 2, not within 200 ms.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(orvik_test::WaitUntil(
        "300 ms to pass",
        [start] {
            return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300);
        },
        200, Nap));
}

TEST(TimingHelper, DISABLED_Hangs)
{
    orvik_test::WaitUntil(
        "the end of the world", [] { return false; }, 3600000, Nap);
}

} // namespace

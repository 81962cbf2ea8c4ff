// Helpers for tests that drive real windows under Xvfb.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>

namespace orvik_test {

// Runs the event loop for about the given time.
void PumpEvents(int milliseconds = 50);

// Runs the event loop until the condition holds or the time is up; returns
// whether it held.
bool WaitFor(const std::function<bool()>& condition, int timeout_ms = 3000);

// Base for GUI tests: closes every top-level window a test left open.
class GuiTest : public testing::Test {
protected:
    void TearDown() override;
};

} // namespace orvik_test

// Test runner for the logic tests: wxBase only, no display.
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

// Turns a failed wx assertion into a gtest failure at the assertion's file and line; the test
// keeps running.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // gtest strips its own flags first, and the XDG folders are set before wx initialises.
    orvik_test::InstallTestEnvironment();
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    wxSetAssertHandler(FailOnAssert);
    wxLog::SetActiveTarget(new wxLogStderr);
    return RUN_ALL_TESTS();
}

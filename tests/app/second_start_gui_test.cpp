// A second start of the real program hands its file to this process, which
// runs as the first instance.
#include "common/command_ids.h"
#include "support/program_test.h"
#include "support/test_env.h"

#include <wx/process.h>
#include <wx/utils.h>

#include <filesystem>

using orvik_test::ProgramTest;

namespace {

// Starts the program binary in a folder with the given arguments and waits
// until it has ended; false when it did not end by itself in time.
bool RunSecondStart(const wxString& folder, const std::vector<wxString>& args)
{
    std::vector<wxString> words{ORVIK_PROGRAM_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<const wchar_t*> argv;
    for (const wxString& word : words)
        argv.push_back(word.wc_str());
    argv.push_back(nullptr);

    wxExecuteEnv env;
    env.cwd = folder;
    wxGetEnvMap(&env.env);
    // System libraries leak at exit; that is not what this test looks at.
    env.env["ASAN_OPTIONS"] = "detect_leaks=0";

    int exit_code = 0;
    bool ended = false;
    auto* process = new wxProcess;
    process->Bind(wxEVT_END_PROCESS, [&](wxProcessEvent& event) {
        exit_code = event.GetExitCode();
        ended = true;
    });
    const long pid = wxExecute(argv.data(), wxEXEC_ASYNC, process, &env);
    if (pid <= 0) {
        delete process;
        return false;
    }
    orvik_test::WaitFor([&ended] { return ended; }, 20000);
    if (!ended) {
        process->Detach();
        wxProcess::Kill(pid, wxSIGKILL);
        return false;
    }
    delete process;
    // A start that found another instance ends without running (OnInit
    // refused), which the framework reports as -1.
    return exit_code == -1;
}

} // namespace

TEST_F(ProgramTest, SecondStartHandsItsFileOverAsAnAbsolutePath)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    std::vector<wxString> requests;
    frame->Bind(wxEVT_MENU, [&requests](wxCommandEvent& event) {
        requests.push_back(event.GetString());
        event.Skip();
    }, ID_OPEN_REQUEST);

    const std::string folder = orvik_test::TestFolder() + "/work/other folder";
    ASSERT_TRUE(orvik_test::WriteFileBytes(folder + "/sub/my script.nsi", "Name \"x\"\n"));

    // A relative path from another folder must reach us whole and absolute.
    EXPECT_TRUE(RunSecondStart(folder, {"sub/my script.nsi"}));
    orvik_test::WaitFor([&requests] { return !requests.empty(); });
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(wxString::FromUTF8(folder + "/sub/my script.nsi"), requests[0]);

    // The open request opened the script here.
    orvik_test::WaitFor([] { return GetDocManager()->GetDocumentsVector().size() == 1; });
    ASSERT_EQ(1u, GetDocManager()->GetDocumentsVector().size());
    EXPECT_EQ(requests[0], GetDocManager()->GetDocumentsVector()[0]->GetFilename());

    // Only the first of several arguments is handed over.
    ASSERT_TRUE(orvik_test::WriteFileBytes(folder + "/b.nsh", "!define B\n"));
    EXPECT_TRUE(RunSecondStart(folder, {"b.nsh", "sub/my script.nsi"}));
    orvik_test::WaitFor([&requests] { return requests.size() == 2; });
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(wxString::FromUTF8(folder + "/b.nsh"), requests[1]);
}

TEST_F(ProgramTest, SecondStartWithoutArgumentsTellsNothing)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    int requests = 0;
    frame->Bind(wxEVT_MENU, [&requests](wxCommandEvent& event) {
        ++requests;
        event.Skip();
    }, ID_OPEN_REQUEST);

    EXPECT_TRUE(RunSecondStart(wxString::FromUTF8(orvik_test::TestFolder()), {}));
    orvik_test::PumpEvents(300);
    EXPECT_EQ(0, requests);
    EXPECT_EQ(frame, GetMainFrame());
    EXPECT_TRUE(GetDocManager()->GetDocumentsVector().empty());
}

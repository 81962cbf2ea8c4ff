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
// until it has ended; its exit status, -2 when it did not end in time.
int RunSecondStart(const wxString& folder, const std::vector<wxString>& args)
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
        return -2;
    }
    orvik_test::WaitFor([&ended] { return ended; }, 20000);
    if (!ended) {
        process->Detach();
        wxProcess::Kill(pid, wxSIGKILL);
        return -2;
    }
    delete process;
    return exit_code;
}

} // namespace

TEST_F(ProgramTest, SecondStartHandsAllItsFilesOverAsAbsolutePathsAndSucceeds)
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
    ASSERT_TRUE(orvik_test::WriteFileBytes(folder + "/b.nsh", "!define B\n"));
    ASSERT_TRUE(orvik_test::WriteFileBytes(folder + "/c.nsi", "Name c\n"));

    // Relative paths from another folder reach us whole, absolute and in
    // order, as a file manager's "open with" of three files passes them.
    EXPECT_EQ(0, RunSecondStart(folder, {"sub/my script.nsi", "b.nsh", "c.nsi"}));
    orvik_test::WaitFor([&requests] { return requests.size() == 3; });
    const std::vector<wxString> expected = {wxString::FromUTF8(folder + "/sub/my script.nsi"),
                                            wxString::FromUTF8(folder + "/b.nsh"),
                                            wxString::FromUTF8(folder + "/c.nsi")};
    EXPECT_EQ(expected, requests);

    // All three opened here, the last one current.
    orvik_test::WaitFor([] { return GetDocManager()->GetDocumentsVector().size() == 3; });
    ASSERT_EQ(3u, GetDocManager()->GetDocumentsVector().size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], GetDocManager()->GetDocumentsVector()[i]->GetFilename());
    orvik_test::PumpEvents(200);
    ASSERT_NE(nullptr, GetDocManager()->GetCurrentDocument());
    EXPECT_EQ(expected[2], GetDocManager()->GetCurrentDocument()->GetFilename());

    // A file handed over again while open comes forward.
    EXPECT_EQ(0, RunSecondStart(folder, {"b.nsh"}));
    orvik_test::WaitFor([] {
        return GetDocManager()->GetCurrentDocument() &&
               GetDocManager()->GetCurrentDocument()->GetFilename().EndsWith("b.nsh");
    });
    EXPECT_EQ(expected[1], GetDocManager()->GetCurrentDocument()->GetFilename());
    EXPECT_EQ(3u, GetDocManager()->GetDocumentsVector().size());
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

    // Nothing to hand over is no failure.
    EXPECT_EQ(0, RunSecondStart(wxString::FromUTF8(orvik_test::TestFolder()), {}));
    orvik_test::PumpEvents(300);
    EXPECT_EQ(0, requests);
    EXPECT_EQ(frame, GetMainFrame());
    EXPECT_TRUE(GetDocManager()->GetDocumentsVector().empty());
}

// Saves the file system refuses or a kill cuts short: the program started
// from a shell with a file-size limit lives on with its text, and the next
// start after a save killed half-way offers the text the file had before.
#include "platform/config_store.h"

#include "support/killed_save.h"
#include "support/program_process.h"
#include "support/program_test.h"
#include "support/test_env.h"

#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

using orvik_test::ExpectMessage;
using orvik_test::ProgramProcess;
using orvik_test::ReadFileBytes;
using orvik_test::TestFolder;
using orvik_test::WaitFor;
using orvik_test::WriteFileBytes;

namespace {

namespace fs = std::filesystem;

std::string Work()
{
    return TestFolder() + "/work";
}

// Where a write in place keeps the old content while it writes.
std::string BackupFolder()
{
    return std::string(std::getenv("XDG_DATA_HOME")) + "/Orvik Lum/backups";
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A script of real lines, at least `size` bytes long.
std::string LargeScript(std::size_t size)
{
    std::string script = "Name \"large\"\nOutFile large.exe\nSection\n";
    for (int line = 0; script.size() < size; ++line)
        script += "  DetailPrint \"line " + std::to_string(line) + " of a large script\"\n";
    return script + "SectionEnd\n";
}

class SaveRefusedTest : public orvik_test::GuiTest {};

} // namespace

// Started from a shell with `ulimit -f 100` (as limits.conf may set), a line typed at the end of a
// 200 KB script and Ctrl+S: the save fails with a message instead of the
// program dying of SIGXFSZ; the file on disk is as it was, nothing of the
// save is left beside it or among the backups; the text lives on unsaved,
// and saves once the limit is lifted.
TEST_F(SaveRefusedTest, ASaveBeyondTheFileSizeLimitFailsAndTheTextLivesOn)
{
    const std::string script = LargeScript(200 * 1024);
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "written in place" : "replaced");
        fs::remove_all(Work());
        const std::string path = Work() + "/large.nsi";
        ASSERT_TRUE(WriteFileBytes(std::string(ConfigStorePath().utf8_str()),
                                   "[Preferences]\nCheckIfDefaultEditor=0\n"));
        ASSERT_TRUE(WriteFileBytes(path, script));
        if (linked)
            fs::create_hard_link(path, Work() + "/second-name.nsi");
        const std::vector<std::string> before = Entries(Work());

        // The soft limit, which the test may lift again without privileges;
        // sh counts in blocks of 512 bytes: 100 KB.
        ProgramProcess program({"large.nsi"}, Work(), "ulimit -S -f 200");
        ASSERT_TRUE(program.WaitForWindow("Orvik Lum"));
        ASSERT_TRUE(program.WaitForStartUpEnd("Orvik Lum"));
        ASSERT_TRUE(program.WaitUntilActive());
        wxUIActionSimulator sim;
        sim.Char(WXK_END, wxMOD_CONTROL);
        sim.Text("; typed");
        // The message about the failed save, over the frame.
        ASSERT_TRUE(orvik_test::PressAndWaitFor(
            's', wxMOD_CONTROL, [&] { return program.WindowTitles().size() == 2; }, 30000));
        EXPECT_EQ(script, ReadFileBytes(path));
        EXPECT_EQ(before, Entries(Work()));
        EXPECT_TRUE(Entries(BackupFolder()).empty());

        sim.Char(WXK_RETURN);
        ASSERT_TRUE(WaitFor(
            [&] { return program.WindowTitles().size() == 1 && program.IsActive(); }, 30000));
        rlimit limit{};
        ASSERT_EQ(0, ::prlimit(program.Pid(), RLIMIT_FSIZE, nullptr, &limit));
        ASSERT_LT(limit.rlim_cur, script.size());
        limit.rlim_cur = limit.rlim_max;
        ASSERT_EQ(0, ::prlimit(program.Pid(), RLIMIT_FSIZE, &limit, nullptr));
        EXPECT_TRUE(orvik_test::PressAndWaitFor(
            's', wxMOD_CONTROL, [&] { return ReadFileBytes(path) == script + "; typed"; }, 30000));
        EXPECT_EQ(before, Entries(Work()));

        // Saved: the close asks nothing.
        ASSERT_TRUE(program.RequestClose("Orvik Lum"));
        EXPECT_EQ(std::optional<int>(0), program.WaitForExit());
        EXPECT_EQ("", program.Stderr());
    }
}

namespace {

class CutSaveTest : public orvik_test::ProgramTest {};

} // namespace

// A save in place (the script has a second name) killed half-way leaves the
// script part new, part old. The next start that opens it says so and offers
// the text before that save: Yes brings it back as an unsaved change, which
// a save writes whole; No keeps the file as it is. Either way the copy goes
// once done with.
TEST_F(CutSaveTest, TheNextStartOffersTheTextBeforeASaveKilledHalfWay)
{
    const std::string old_text = LargeScript(512 * 1024);
    for (const int answer : {wxID_YES, wxID_NO}) {
        SCOPED_TRACE(answer == wxID_YES ? "Yes" : "No");
        fs::remove_all(Work());
        const std::string path = Work() + "/setup.nsi";
        ASSERT_TRUE(WriteFileBytes(path, old_text));
        fs::create_hard_link(path, Work() + "/linked.nsi");
        ASSERT_NO_FATAL_FAILURE(orvik_test::KillSaveAt(path, 256 * 1024, "new"));
        const std::string mixed = ReadFileBytes(path);
        ASSERT_NE(mixed, old_text);
        ASSERT_EQ(mixed.size(), old_text.size());

        OrvikFrame* frame = nullptr;
        wxString message;
        wxTEST_DIALOG(frame = Start(wxArrayString(1, wxString::FromUTF8(path))),
                      ExpectMessage(answer, &message));
        ASSERT_NE(nullptr, frame);
        EXPECT_EQ("The last save of \"" + wxString::FromUTF8(path) +
                      "\" was cut off before it ended (the program was ended while it wrote): "
                      "the file may hold part of the new text and part of the old.\n\nDo you "
                      "want the whole text it had before that save back? It opens as an "
                      "unsaved change.",
                  message);
        auto* doc = wxDynamicCast(GetDocManager()->GetCurrentDocument(), OrvikTextEditDocument);
        ASSERT_NE(nullptr, doc);
        EXPECT_EQ(wxString::FromUTF8(path), doc->GetFilename());
        if (answer == wxID_YES) {
            EXPECT_EQ(old_text, doc->GetEditor()->GetTextBytes());
            EXPECT_TRUE(doc->IsModified());
            ASSERT_TRUE(doc->Save());
            EXPECT_EQ(old_text, ReadFileBytes(path));
            EXPECT_EQ(old_text, ReadFileBytes(Work() + "/linked.nsi"));
        } else {
            EXPECT_EQ(mixed, doc->GetEditor()->GetTextBytes());
            EXPECT_FALSE(doc->IsModified());
            EXPECT_EQ(mixed, ReadFileBytes(path));
        }
        EXPECT_TRUE(Entries(BackupFolder()).empty());
        Stop();
    }
}

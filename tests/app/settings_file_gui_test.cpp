// The program started on a settings file it cannot read as plain UTF-8, and
// ended with File > Exit: the file is never written back garbled or emptied,
// what cannot be read is said once, over the main window.
#include "common/command_ids.h"
#include "platform/config_store.h"
#include "prefs/preference_keys.h"
#include "prefs/preferences_dialog.h"

#include "platform/env_guard.h"
#include "support/program_process.h"
#include "support/program_test.h"
#include "support/root_guard.h"
#include "support/test_env.h"

#include <wx/config.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using orvik_test::ProgramProcess;
using orvik_test::ProgramTest;
using orvik_test::ReadFileBytes;
using orvik_test::WriteFileBytes;
using namespace std::string_literals;

namespace {

std::string StoreFile()
{
    return std::string(ConfigStorePath().utf8_str());
}

// Answers a message box, noting its text and whether it stood over the
// main window, shown.
class ExpectOverFrame : public wxExpectModalBase<wxMessageDialog, ExpectOverFrame> {
public:
    ExpectOverFrame(wxString* message, bool* over_frame) : m_message(message), m_over(over_frame) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_message = dialog->GetMessage();
        *m_over = GetMainFrame() && dialog->GetParent() == GetMainFrame() &&
                  GetMainFrame()->IsShownOnScreen();
        return wxID_OK;
    }

private:
    wxString* m_message;
    bool* m_over;
};

wxTextCtrl* Field(OrvikPreferencesDlg* dialog, const char* key)
{
    return dynamic_cast<wxTextCtrl*>(
        wxWindow::FindWindowByName(wxString(key).AfterLast('/'), dialog));
}

class SettingsFileTest : public ProgramTest {
protected:
    // File > Exit, as the menu sends it, then the end of the program.
    void Exit()
    {
        wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
        GetMainFrame()->ProcessWindowEvent(exit);
        orvik_test::WaitFor([] { return GetMainFrame() == nullptr; });
        Stop();
    }
};

class SettingsFileProgramTest : public orvik_test::GuiTest {};

} // namespace

TEST_F(SettingsFileTest, LinesNotInUtf8ShowAsTheyWereMeantAndStayByteForByte)
{
    const struct {
        const char* name;
        std::string line;  // as stored
        const char* shown; // in the Preferences, UTF-8
    } cases[] = {
        {"the last line ends inside a character", "BrandingText=Caf\xC3", "Caf\xC3\x83"},
        {"a stray Latin-1 byte",
         "BrandingText=Unic\xF6"
         "de",
         "Unic\xC3\xB6"
         "de"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A valid UTF-8 line beside it must not be touched either.
        const std::string text = "[Preferences]\nCheckIfDefaultEditor=0\n"
                                 "CommentChars=\xC2\xA7\n" +
                                 c.line;
        ASSERT_TRUE(WriteFileBytes(StoreFile(), text));
        OrvikFrame* frame = Start();
        ASSERT_NE(nullptr, frame);
        wxString shown;
        wxString comment;
        wxCommandEvent command(wxEVT_MENU, ID_PREFERENCES);
        wxTEST_DIALOG(frame->ProcessWindowEvent(command),
                      orvik_test::DriveModal<OrvikPreferencesDlg>([&](OrvikPreferencesDlg* d) {
                          shown = Field(d, kPrefBrandingText)->GetValue();
                          comment = Field(d, kPrefCommentChars)->GetValue();
                          Field(d, kPrefFontSize)->SetValue("14");
                          wxWindow* save = wxWindow::FindWindowByName("Save", d);
                          wxCommandEvent click(wxEVT_BUTTON, save->GetId());
                          click.SetEventObject(save);
                          save->ProcessWindowEvent(click);
                      }));
        EXPECT_EQ(wxString::FromUTF8(c.shown), shown);
        EXPECT_EQ(wxString::FromUTF8("\xC2\xA7"), comment);
        Exit();
        const std::string written = ReadFileBytes(StoreFile());
        EXPECT_NE(std::string::npos, written.find("\n" + c.line + "\n")) << written;
        EXPECT_NE(std::string::npos, written.find("\nCommentChars=\xC2\xA7\n")) << written;
        EXPECT_NE(std::string::npos, written.find("\nFontSize=14\n")) << written;
    }
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadAsUtf8IsKeptAndSaidSoOverTheMainWindow)
{
    const struct {
        const char* name;
        std::string bytes;
        mode_t mode;
        const char* why;
    } cases[] = {
        {"UTF-16", "\xFF\xFE[\0P\0r\0e\0f\0]\0\r\0\n\0F\0o\0n\0t\0=\0\x31\0\r\0\n\0"s, 0600,
         "UTF-16 byte-order mark"},
        {"write-only", "[Preferences]\nFontSize=14\n", 0200, "(Permission denied)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(StoreFile(), c.bytes));
        ASSERT_EQ(0, ::chmod(StoreFile().c_str(), c.mode));
        // Root reads any file: the user's view, for the start only.
        wxString message;
        bool over_frame = false;
        {
            orvik_test::OrvikRootGuard as_user;
            if (!as_user.Active())
                GTEST_SKIP() << "permissions cannot be checked here";
            // On the defaults, the start-up check runs too; without a
            // compiler to find it only asks, at once, whether to fetch one.
            orvik_test::OrvikEnvGuard path("PATH", orvik_test::TestFolder() + "/no-tools");
            wxTEST_DIALOG(Start(), ExpectOverFrame(&message, &over_frame),
                          orvik_test::ExpectMessage(wxID_NO));
        }
        EXPECT_TRUE(over_frame);
        EXPECT_NE(wxNOT_FOUND, message.Find("\"" + ConfigStorePath() + "\"")) << message;
        EXPECT_NE(wxNOT_FOUND, message.Find(c.why)) << message;
        EXPECT_EQ(10, wxConfigBase::Get()->ReadLong(kPrefFontSize, 10));
        Exit();
        ::chmod(StoreFile().c_str(), 0600);
        EXPECT_EQ(c.bytes, ReadFileBytes(StoreFile()));
    }
}

TEST_F(SettingsFileTest, AKeyGivenTwiceIsReportedOverTheMainWindow)
{
    ASSERT_TRUE(WriteFileBytes(StoreFile(), "[Preferences]\nCheckIfDefaultEditor=0\n"
                                            "FontSize=14\nFontSize=16\n"));
    wxString message;
    bool over_frame = false;
    wxTEST_DIALOG(Start(), ExpectOverFrame(&message, &over_frame));
    EXPECT_TRUE(over_frame);
    EXPECT_NE(wxNOT_FOUND, message.Find(ConfigStorePath())) << message;
    EXPECT_NE(wxNOT_FOUND, message.Find("FontSize")) << message;
    // Once: the window works on, and the next start says it again.
    orvik_test::PumpEvents(100);
    Exit();
}

TEST_F(SettingsFileProgramTest, ALatin1LineSurvivesAStartAndAnExitOfTheProgram)
{
    const std::string line = "BrandingText=Caf\xE9 \x93quoted\x94";
    ASSERT_TRUE(
        WriteFileBytes(StoreFile(), "[Preferences]\nCheckIfDefaultEditor=0\n" + line + "\n"));
    ProgramProcess program({});
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitForWindow("Orvik Lum"));
    ASSERT_TRUE(program.RequestClose("Orvik Lum"));
    EXPECT_EQ(std::optional<int>(0), program.WaitForExit());
    const std::string written = ReadFileBytes(StoreFile());
    // The exit wrote the window's place, and left the line as it was.
    EXPECT_NE(std::string::npos, written.find("[MainFrame]")) << written;
    EXPECT_NE(std::string::npos, written.find("\n" + line + "\n")) << written;
    EXPECT_EQ("", program.Stderr());
}

TEST_F(SettingsFileTest, AnotherProgramsChangesWhileItRunsAreKept)
{
    ASSERT_TRUE(WriteFileBytes(StoreFile(), "[Preferences]\nCheckIfDefaultEditor=0\nFontSize=10\n"
                                            "TabSpacing=2\nIndent=2\n"));
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    // A dotfile manager rewrites the file while the program runs.
    ASSERT_TRUE(WriteFileBytes(StoreFile(), "[Preferences]\nCheckIfDefaultEditor=0\nFontSize=14\n"
                                            "TabSpacing=8\nIndent=2\n\n[OtherProgram]\n"
                                            "Theme=Caf\xE9\n"));
    // The user changes one of the same keys afterwards: the user's value.
    wxCommandEvent command(wxEVT_MENU, ID_PREFERENCES);
    wxTEST_DIALOG(frame->ProcessWindowEvent(command),
                  orvik_test::DriveModal<OrvikPreferencesDlg>([&](OrvikPreferencesDlg* d) {
                      Field(d, kPrefIndent)->SetValue("4");
                      wxWindow* save = wxWindow::FindWindowByName("Save", d);
                      wxCommandEvent click(wxEVT_BUTTON, save->GetId());
                      click.SetEventObject(save);
                      save->ProcessWindowEvent(click);
                  }));
    Exit();
    const std::string written = ReadFileBytes(StoreFile());
    for (const char* kept : {"\nFontSize=14\n", "\nTabSpacing=8\n", "\nIndent=4\n",
                             "\n[OtherProgram]\nTheme=Caf\xE9\n", "[MainFrame]"})
        EXPECT_NE(std::string::npos, written.find(kept)) << kept << " in\n" << written;
}

TEST_F(SettingsFileTest, ALineTheReaderCannotTakeIsReportedByLineAndKept)
{
    const std::string text = "[Preferences]\nCheckIfDefaultEditor=0\n=novalue\nFontSize=14\n"
                             "[preferences]\nFontSize=16\n";
    ASSERT_TRUE(WriteFileBytes(StoreFile(), text));
    wxString message;
    bool over_frame = false;
    wxTEST_DIALOG(Start(), ExpectOverFrame(&message, &over_frame));
    EXPECT_TRUE(over_frame);
    const wxString file = "file '" + ConfigStorePath() + "', ";
    EXPECT_NE(wxNOT_FOUND, message.Find(file + "line 3: the key has no name")) << message;
    EXPECT_NE(wxNOT_FOUND, message.Find(file + "line 5: the group \"[preferences]\" was given at "
                                                "line 1 already"))
        << message;
    EXPECT_EQ(14, wxConfigBase::Get()->ReadLong(kPrefFontSize, 10));
    Exit();
    const std::string written = ReadFileBytes(StoreFile());
    EXPECT_EQ(0u, written.find("[Preferences]\nCheckIfDefaultEditor=0\n=novalue\nFontSize=14\n"))
        << written;
    EXPECT_NE(std::string::npos, written.find("\n[preferences]\nFontSize=16\n")) << written;
}

// The settings cannot be written as the program closes (here the file's
// place is taken by a folder, as a full disk or a folder without rights
// would refuse it): said once, naming the file and why, and the user may
// stay to mend it.
TEST_F(SettingsFileTest, SettingsThatCannotBeWrittenAtExitAreSaidWhileTheUserCanStay)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    ASSERT_NE(nullptr, NewDocument());
    wxConfigBase::Get()->Write(kPrefFontSize, 14L);
    ASSERT_EQ(0, ::unlink(StoreFile().c_str()));
    ASSERT_EQ(0, ::mkdir(StoreFile().c_str(), 0700));
    wxString message;
    wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
    wxTEST_DIALOG(frame->ProcessWindowEvent(exit),
                  orvik_test::ExpectMessage(wxID_NO, &message));
    orvik_test::PumpEvents(100);
    ASSERT_EQ(frame, GetMainFrame()); // still open
    EXPECT_NE(wxNOT_FOUND, message.Find(ConfigStorePath())) << message;
    EXPECT_NE(wxNOT_FOUND, message.Find("not a regular file")) << message;
    EXPECT_EQ(1u, GetDocManager()->GetDocumentsVector().size()); // nor its documents closed
    // Mended, the next exit writes them without a word.
    ASSERT_EQ(0, ::rmdir(StoreFile().c_str()));
    Exit();
    EXPECT_NE(std::string::npos, ReadFileBytes(StoreFile()).find("\nFontSize=14\n"));
}

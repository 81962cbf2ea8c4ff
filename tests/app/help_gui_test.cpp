// F1 as a user presses it in the editor, the functions list and the function
// wizard reaches the browser with the page and anchor of the NSIS
// documentation that describes the command.
#include "common/command_ids.h"
#include "designplate/design_plate.h"
#include "designplate/function_list.h"
#include "designplate/function_wizard.h"
#include "prefs/preference_keys.h"

#include "support/program_test.h"
#include "support/recording_launcher.h"
#include "support/test_env.h"

#include <wx/config.h>
#include <wx/timer.h>

#include <functional>
#include <string>
#include <vector>

using orvik_test::ProgramTest;
using orvik_test::PumpEvents;
using orvik_test::WaitFor;

namespace {

// Every expected address is built from this folder; SetUp stops with "needs nsis-doc" when
// Chapter4.html reads as empty.
const std::string kDocs = "/usr/share/doc/nsis/Docs";

// Starts the program for each test with the help preference set to kDocs/Chapter4.html; the
// addresses handed to m_launcher show up in its urls, which the tests count and compare.
class HelpTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_FALSE(orvik_test::ReadFileBytes(kDocs + "/Chapter4.html").empty())
            << "needs nsis-doc";
        m_frame = Start();
        ASSERT_NE(nullptr, m_frame);
        // Other pages are found next to this file, so Chapter5 addresses come from the same
        // folder.
        wxConfigBase::Get()->Write(kPrefNsisHtmlPath, wxString::FromUTF8(kDocs + "/Chapter4.html"));
    }

    // The address the next F1 opens; "" when none is opened.
    wxString PressF1()
    {
        // Counting against the size before the press keeps an address left by an earlier press
        // from being taken for this one.
        const size_t before = m_launcher.urls.size();
        wxUIActionSimulator sim;
        sim.Char(WXK_F1);
        if (!WaitFor([&] { return m_launcher.urls.size() > before; }))
            return wxString();
        return m_launcher.urls.back();
    }

    OrvikTextEditCtrl* OpenScript(const std::string& text)
    {
        const std::string path = orvik_test::TestFolder() + "/work/help.nsi";
        orvik_test::WriteFileBytes(path, text);
        OrvikTextEditCtrl* editor = OpenEditor(path);
        if (editor) {
            // Simulated keys go to the focused window, so the editor must hold focus before F1 is
            // sent.
            m_frame->FocusCurrentEditor();
            WaitFor([editor] { return editor->HasFocus(); });
        }
        return editor;
    }

    OrvikFunctionList* FocusedList(const wxString& command)
    {
        OrvikDesignPlate* plate = m_frame->GetDesignPlate();
        // F1 in the list acts on the selection, so the functions page is shown and every other
        // selection is cleared first, leaving the named command as the only one.
        plate->SetSelection(kPlateFunctionsPage);
        OrvikFunctionList* list = plate->GetFunctionList();
        for (long item = 0; item < list->GetItemCount(); ++item)
            list->SetItemState(item, 0, wxLIST_STATE_SELECTED);
        const long item = list->FindItem(-1, command);
        EXPECT_GE(item, 0) << command;
        list->SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        list->SetFocus();
        WaitFor([list] { return list->HasFocus(); });
        // Lets pending selection and focus events settle before the caller sends a key.
        PumpEvents(50);
        return list;
    }

    static wxString Address(const char* page, const char* anchor)
    {
        wxString address = wxString::FromUTF8("file://" + kDocs + "/" + page);
        if (*anchor)
            address << "#" << anchor;
        return address;
    }

    orvik_test::RecordingLauncher m_launcher;
    OrvikFrame* m_frame = nullptr;
};

struct HelpCase {
    const char* command; // a line's text, or the command in the list
    const char* page;
    const char* anchor; // "" for the reference's index
};

} // namespace

TEST_F(HelpTest, F1InTheEditorOpensTheCaretLinesCommand)
{
    const HelpCase cases[] = {
        {"Section \"main\"", "Chapter4.html", "ssection"},
        {"  CRCCheck on", "Chapter4.html", "acrccheck"},
        {"\tFileOpen $0 \"$INSTDIR\\a.txt\" r", "Chapter4.html", "FileOpen"},
        {"!include \"x.nsh\"", "Chapter5.html", "include"},
        {"!ifdef A", "Chapter5.html", "ifdef"},
        {"sectionend", "Chapter4.html", "ssectionend"},
        // No section of its own: the reference's index.
        {"${If} $0 == 1", "Chapter4.html", ""},
        {"GetShellVarContext $0", "Chapter4.html", ""},
    };
    std::string text;
    // One command per line, so line n of the script holds cases[n].
    for (const HelpCase& c : cases)
        text += std::string(c.command) + "\n";
    OrvikTextEditCtrl* editor = OpenScript(text);
    ASSERT_NE(nullptr, editor);
    for (size_t line = 0; line < std::size(cases); ++line) {
        // The caret sits at the end of each line, after any arguments; leading blanks, a tab or
        // lower case ("sectionend") must still find the command.
        editor->GotoPos(editor->GetLineEndPosition(static_cast<int>(line)));
        EXPECT_EQ(Address(cases[line].page, cases[line].anchor), PressF1()) << cases[line].command;
    }
}

TEST_F(HelpTest, F1InTheFunctionsListOpensTheSelectedCommand)
{
    const HelpCase cases[] = {
        {"SectionIn", "Chapter4.html", "ssectionin"},
        {"!define", "Chapter5.html", "define"},
        {"InstallDirRegKey", "Chapter4.html", "ainstalldirregkey"},
        {"ManifestDPIAware", "Chapter4.html", "amanifestdpiaware"},
        {"Target", "Chapter4.html", ""},
    };
    for (const HelpCase& c : cases) {
        FocusedList(c.command);
        EXPECT_EQ(Address(c.page, c.anchor), PressF1()) << c.command;
    }
}

// The wizard as inserting a command from the list runs it: modally.
TEST_F(HelpTest, F1InTheFunctionWizardOpensItsCommand)
{
    // Lines count from zero, so the caret stands on the SectionEnd line, inside the section.
    OrvikTextEditCtrl* editor = OpenScript("Section\nSectionEnd\n");
    ASSERT_NE(nullptr, editor);
    editor->GotoLine(1);
    const HelpCase cases[] = {
        {"MessageBox", "Chapter4.html", "messagebox"},
        {"!insertmacro", "Chapter5.html", "insertmacro"},
    };
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(c.command);
        FocusedList(c.command);
        const size_t before = m_launcher.urls.size();
        enum { kWaiting, kAsked, kClosed } step = kWaiting;
        // The wizard runs modally, so the steps inside it are driven from this timer, which fires
        // from within the wizard's modal loop.
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            OrvikFunctionWizard* wizard = nullptr;
            for (wxWindow* window : wxTopLevelWindows) {
                if (auto* shown = dynamic_cast<OrvikFunctionWizard*>(window);
                    shown && shown->IsModal())
                    wizard = shown;
            }
            wxWindow* focus = wxWindow::FindFocus();
            // Until a modal wizard exists and owns the focus, a tick does nothing, so F1 cannot
            // land on the list behind it.
            if (!wizard || !focus || wxGetTopLevelParent(focus) != wizard)
                return;
            if (step == kWaiting) {
                wxUIActionSimulator().Char(WXK_F1);
                step = kAsked;
            } else if (step == kAsked && m_launcher.urls.size() > before) {
                // Cancel closes the wizard without inserting anything, which the final check on
                // the script's text relies on.
                wizard->EndModal(wxID_CANCEL);
                step = kClosed;
            }
        });
        timer.Start(50);
        wxUIActionSimulator().Char(WXK_RETURN);
        EXPECT_TRUE(WaitFor([&] { return step == kClosed; }, 10000));
        // Stopped before the loop moves on, since the handler captures this iteration's locals by
        // reference.
        timer.Stop();
        PumpEvents(50);
        // Exactly one address per run, so F1 did not also reach the list behind the wizard.
        ASSERT_EQ(before + 1, m_launcher.urls.size());
        EXPECT_EQ(Address(c.page, c.anchor), m_launcher.urls.back());
    }
    // Cancelled, the wizard inserted nothing.
    EXPECT_EQ("Section\nSectionEnd\n", editor->GetText());
}

TEST_F(HelpTest, AnEmptyOrMissingHelpFileIsSaidInsteadOfNothing)
{
    const struct {
        std::string path;
        const char* said;
    } cases[] = {
        {"", "No NSIS help file is set."},
        {orvik_test::TestFolder() + "/gone/makensis.htm",
         "The NSIS help file \"%s\" was not found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        wxConfigBase::Get()->Write(kPrefNsisHtmlPath, wxString::FromUTF8(c.path));
        wxString message;
        wxString caption;
        wxCommandEvent command(wxEVT_MENU, ID_NSIS_HELP);
        // wxTEST_DIALOG runs the command and expects one message box, answered with OK, whose text
        // and caption are captured.
        wxTEST_DIALOG(m_frame->ProcessWindowEvent(command),
                      orvik_test::ExpectMessage(wxID_OK, &message, &caption));
        EXPECT_TRUE(message.StartsWith(wxString::Format(c.said, wxString::FromUTF8(c.path))))
            << message;
        EXPECT_NE(wxNOT_FOUND, message.Find("Preferences")) << message;
        EXPECT_EQ("NSIS Help", caption);
        EXPECT_TRUE(m_launcher.urls.empty());
    }
}

TEST_F(HelpTest, ADesktopThatCannotOpenThePageIsSaidWithThePage)
{
    OrvikTextEditCtrl* editor = OpenScript("!define A 1\n");
    ASSERT_NE(nullptr, editor);
    // With the launcher failing, each way of asking must still hand it exactly one address and
    // then show a message naming what could not be opened.
    m_launcher.succeed = false; // an opener without a way to show HTML
    const struct {
        const char* name;
        std::function<void()> ask;
        std::string named; // in the message, with the caption below
        const char* caption;
    } cases[] = {
        {"F1 in the editor",
         [&] {
             m_frame->FocusCurrentEditor();
             wxUIActionSimulator().Char(WXK_F1);
             WaitFor([&] { return m_launcher.urls.size() == 1; });
         },
         "the NSIS help page \"" + kDocs + "/Chapter5.html#define\"", "NSIS Help"},
        {"Help > NSIS Help",
         [&] {
             wxCommandEvent command(wxEVT_MENU, ID_NSIS_HELP);
             m_frame->ProcessWindowEvent(command);
         },
         "the NSIS help page \"" + kDocs + "/Chapter4.html\"", "NSIS Help"},
        {"Help > Suggestions",
         [&] {
             wxCommandEvent command(wxEVT_MENU, ID_SUGGESTIONS);
             m_frame->ProcessWindowEvent(command);
         },
         "the suggestions page \"http", "Orvik Lum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count of one below belongs to this way of asking.
        m_launcher.urls.clear();
        wxString message;
        wxString caption;
        wxTEST_DIALOG(c.ask(), orvik_test::ExpectMessage(wxID_OK, &message, &caption));
        EXPECT_EQ(1u, m_launcher.urls.size());
        // F1 names the page with its anchor, the menu names the configured page bare, and the
        // suggestions address is checked only up to its scheme.
        EXPECT_TRUE(message.StartsWith("Orvik Lum could not open " + wxString::FromUTF8(c.named)))
            << message;
        EXPECT_EQ(c.caption, caption);
    }
}

TEST_F(HelpTest, AHelpFolderNamedInLatin1IsFoundByItsBytes)
{
    // The settings file names it by its bytes, as another program wrote it.
    const std::string folder = orvik_test::TestFolder() + "/Caf\xE9 docs";
    for (const char* page : {"Chapter4.html", "Chapter5.html"})
        ASSERT_TRUE(orvik_test::WriteFileBytes(folder + "/" + page,
                                               orvik_test::ReadFileBytes(kDocs + "/" + page)));
    // The program is stopped before its settings file is rewritten, so the restart reads the file
    // exactly as written here.
    Stop();
    ASSERT_TRUE(orvik_test::WriteFileBytes(std::string(ConfigStorePath().fn_str()),
                                           "[Preferences]\nCheckIfDefaultEditor=0\nNsisHtmlPath=" +
                                               folder + "/Chapter4.html\n"));
    m_frame = Start();
    ASSERT_NE(nullptr, m_frame);
    ASSERT_NE(nullptr, OpenScript("!define A 1\n"));
    const wxString folder_url = "file://" + orvik_test::TestFolder() + "/Caf%E9%20docs/";
    // Chapter5.html for !define is found next to the configured Chapter4.html, and the raw byte
    // and the space are each percent-encoded in the address.
    EXPECT_EQ(folder_url + "Chapter5.html#define", PressF1());
    wxCommandEvent command(wxEVT_MENU, ID_NSIS_HELP);
    m_frame->ProcessWindowEvent(command);
    ASSERT_FALSE(m_launcher.urls.empty());
    EXPECT_EQ(folder_url + "Chapter4.html", m_launcher.urls.back());
}

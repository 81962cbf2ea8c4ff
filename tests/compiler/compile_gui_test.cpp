// Compiling through the running program: the real makensis or a fake
// compiler, the Compile Plate, the status bar, Run, Stop and the go-to-error
// command.
#include "app/app.h"
#include "app/frame.h"
#include "common/command_ids.h"
#include "compiler/compile.h"
#include "compiler/compile_command.h"
#include "compiler/compile_plate.h"
#include "compiler/output_decoder.h"
#include "compiler/redirect.h"
#include "editor/doc_manager.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_document.h"
#include "platform/child_process.h"
#include "platform/clipboard.h"
#include "platform/paths.h"
#include "prefs/preference_keys.h"

#include "support/menu_answer.h"
#include "support/program_test.h"
#include "support/test_env.h"

#include <wx/clipbrd.h>
#include <wx/config.h>
#include <wx/fdrepdlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/textdlg.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using orvik_test::PumpEvents;
using orvik_test::ReadFileBytes;
using orvik_test::ReadProcFile;
using orvik_test::TestFolder;
using orvik_test::WaitFor;
using orvik_test::WriteFileBytes;
using orvik_test::ZombieChildren;

// Stands in for the user at a message box under wxTEST_DIALOG: it copies the box's text into the
// caller's wxString and closes it with OK. It keeps only a pointer, so the string must outlive the
// dialog.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
public:
    explicit ExpectMessage(wxString* message) : m_message(message) {}

protected:
    // Runs in place of the modal loop when the expected message box opens. The text is stored
    // before the return, so the caller can check it as soon as wxTEST_DIALOG ends.
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_message = dialog->GetMessage();
        return wxID_OK;
    }

private:
    wxString* m_message;
};

// Like ExpectMessage, except the caller picks the button. The tests use it for the
// save-before-compile question and answer wxID_CANCEL, wxID_NO or wxID_YES.
class AnswerMessage : public wxExpectModalBase<wxMessageDialog, AnswerMessage> {
public:
    AnswerMessage(int answer, wxString* message) : m_answer(answer), m_message(message) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_message = dialog->GetMessage();
        return m_answer;
    }

private:
    // The value handed back as the dialog's result, such as wxID_NO.
    int m_answer;
    wxString* m_message;
};

// Answers a text entry dialog. It records what the program put in the dialog, then types the
// caller's value and closes with the caller's button.
class AnswerTextEntry : public wxExpectModalBase<wxTextEntryDialog, AnswerTextEntry> {
public:
    AnswerTextEntry(const wxString& value, int answer, wxString* shown)
        : m_value(value), m_answer(answer), m_shown(shown)
    {
    }

protected:
    int OnInvoked(wxTextEntryDialog* dialog) const override
    {
        *m_shown = dialog->GetTitle() + "|" + dialog->GetValue();
        // Replaced before returning, so with wxID_OK the program reads the new value. With
        // wxID_CANCEL the program ignores it, as the run-arguments test checks.
        dialog->SetValue(m_value);
        return m_answer;
    }

private:
    wxString m_value;
    int m_answer;
    wxString* m_shown;
};

// Sets an environment variable until the end of the scope.
class EnvGuard {
public:
    // Remembers the old value, if the variable was set, and sets the new one, overwriting any
    // value already there.
    EnvGuard(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    // Puts the remembered value back when the scope ends. This runs even when an ASSERT leaves the
    // test early.
    ~EnvGuard() { ::setenv(m_name.c_str(), m_old.c_str(), 1); }
    // Copying is deleted so that only one guard restores the variable.
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    std::string m_name;
    std::string m_old;
};

// Turns shell lines into a file the program can start as a compiler, wine or tool: a "#!/bin/sh"
// line first, then mode 0755. It returns false if either the write or the chmod fails.
bool WriteScript(const std::string& path, const std::string& body)
{
    return WriteFileBytes(path, "#!/bin/sh\n" + body) && ::chmod(path.c_str(), 0755) == 0;
}

wxString FromUtf8(const std::string& text)
{
    // Converts with the explicit length so that the whole byte string is converted, NUL bytes
    // included.
    return wxString::FromUTF8(text.data(), text.size());
}

// Reads the text on the system clipboard as another part of the program would. It returns an empty
// string when the clipboard cannot be opened or holds no text.
wxString ClipboardText()
{
    wxString text;
    if (!wxTheClipboard->Open())
        return text;
    wxTextDataObject data;
    if (wxTheClipboard->GetData(data))
        text = data.GetText();
    // Closed again so that later copies and reads can open it.
    wxTheClipboard->Close();
    return text;
}

// Processes running the given command (not zombies).
// The process running that command line; 0 when none runs.
long CommandPid(const std::string& command_line)
{
    // Walks every entry of /proc. Process folders have cmdline and stat files; for other entries
    // the prefix test below does not match unless their read text starts with the command line.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string text = ReadProcFile(entry.path().string() + "/cmdline");
        // cmdline separates arguments with NUL bytes. Turning them into blanks makes
        // "sleep\0613\0" read "sleep 613 ", which starts with "sleep 613".
        std::replace(text.begin(), text.end(), '\0', ' ');
        // rfind at position 0 is a prefix test. Only command lines that begin with the text pass,
        // so "sleep 613" does not match "/bin/sh -c sleep 613".
        if (text.rfind(command_line, 0) != 0)
            continue;
        const std::string line = ReadProcFile(entry.path().string() + "/stat");
        // The state letter follows the command name in parentheses. The last ')' is searched
        // because the name itself may hold one. In "1234 (sleep) S 1 ...", ')' is at 11 and the
        // state 'S' is at 13, two characters on.
        const std::size_t close = line.rfind(')');
        // A 'Z' process has ended but has not been reaped, so it does not count as running. The
        // length check guards stat text too short to hold a state.
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z')
            return std::atol(entry.path().filename().c_str());
    }
    return 0;
}

bool CommandRuns(const std::string& command_line)
{
    return CommandPid(command_line) != 0;
}

// Starts the program, points it at a compiler, drives it through menu and update events, and
// counts every end of a compile. Each test gets a fresh program from ProgramTest.
class CompileTest : public orvik_test::ProgramTest {
protected:
    // The compiler path is written after Start, and tests rewrite it between compiles, so it takes
    // effect when each compile starts. Returns nullptr when the program did not start.
    OrvikFrame* StartWithCompiler(const wxString& compiler)
    {
        m_frame = Start();
        if (!m_frame)
            return nullptr;
        m_config = wxConfigBase::Get();
        m_config->Write(kPrefNsisPath, compiler);
        // Counts each end of a compile in m_done. Bound to ID_COMPILE on the compile object, so
        // tests can check that a compile, a stop or a failed start ends exactly once.
        m_frame->GetCompile()->Bind(
            EVT_REDIRECT_DONE,
            [this](OrvikRedirectEvent& event) {
                ++m_done;
                // Skipped so the program's own handler for the same event still runs after the
                // count.
                event.Skip();
            },
            ID_COMPILE);
        return m_frame;
    }

    // The program with a compiler that runs the shell lines, and a.nsi open.
    OrvikTextEditDocument* StartWithFakeCompiler(const std::string& body)
    {
        // The fake compiler lies in the test folder. Any failed write or start gives nullptr, so
        // callers can ASSERT_NE on the result.
        const std::string compiler = TestFolder() + "/makensis";
        const std::string path = TestFolder() + "/a.nsi";
        if (!WriteScript(compiler, body) || !WriteFileBytes(path, "Name x\n") ||
            !StartWithCompiler(FromUtf8(compiler)))
            return nullptr;
        return Open(path);
    }

    OrvikTextEditDocument* Open(const std::string& path)
    {
        // wxDOC_SILENT opens the file without dialogs. Events are then pumped so the view and its
        // editor exist before the test touches them.
        wxDocument* doc = GetDocManager()->CreateDocument(FromUtf8(path), wxDOC_SILENT);
        PumpEvents(50);
        // nullptr when the document did not open or is not a text document.
        return wxDynamicCast(doc, OrvikTextEditDocument);
    }

    void Command(int id)
    {
        // Sent straight to the frame's handlers, as a menu pick would be, and handled before this
        // returns. That is why tests can check IsRunning right after a Command.
        wxCommandEvent event(wxEVT_MENU, id);
        m_frame->ProcessWindowEvent(event);
    }

    bool Enabled(int id)
    {
        // The same update event wx sends before showing a menu or toolbar. The program's update
        // handler calls Enable on it, and GetEnabled reads the answer back.
        wxUpdateUIEvent event(id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
        return event.GetEnabled();
    }

    // The compile and the handing over of its script have ended.
    bool WaitCompiled(int timeout_ms = 30000)
    {
        // Waits for IsBusy rather than IsRunning, so the wait also covers the program still
        // writing the script to the compiler. The pump afterwards lets the done event and the
        // status text arrive before the test checks them.
        const bool ended = WaitFor([this] { return !m_frame->GetCompile()->IsBusy(); }, timeout_ms);
        PumpEvents(50);
        return ended;
    }

    // Field 0 of the status bar is where the compile reports its result.
    wxString Status() const { return m_frame->GetStatusBar()->GetStatusText(0); }
    // The plate's whole text: everything the compiler printed in the last compile, decoded.
    wxString Output() const { return m_frame->GetCompile()->GetOutput(); }

    // The makensis found on PATH, as bytes for an argument vector.
    static std::string Makensis() { return std::string(MakensisOnPath().fn_str()); }

    // The last display line of the plate that starts with the text; -1 when
    // none does.
    long PlateLineStartingWith(const wxString& start) const
    {
        OrvikCompileText* text = m_frame->GetCompilePlate()->GetTextCtrl();
        long found = -1;
        // Scans every display line and keeps the last match. For example, a warning that the
        // compiler repeats in its closing summary finds the summary line.
        for (long line = 0; line < text->GetNumberOfLines(); ++line) {
            if (text->GetLineText(line).StartsWith(start))
                found = line;
        }
        return found;
    }

    // A double click with the pointer on the start of a display line of the
    // plate, scrolled into view first.
    void DoubleClickPlateLine(long line)
    {
        OrvikCompileText* text = m_frame->GetCompilePlate()->GetTextCtrl();
        // Column 0 of the display line: the position the click must land on.
        const long start = text->XYToPosition(0, line);
        text->ShowPosition(start);
        PumpEvents(100);
        // ShowPosition leaves a line half hidden under the bottom edge where
        // it is, and the scroll bar that a long line brings may come over the
        // last row: the line is brought up off the last row.
        if (text->PointFromPosition(static_cast<int>(start)).y + 2 * text->TextHeight(line) >
            text->GetClientSize().y) {
            text->ScrollToLine(static_cast<int>(line) - text->LinesOnScreen() / 2);
            PumpEvents(100);
        }
        const wxPoint at = text->PointFromPosition(static_cast<int>(start));
        // Aims 20 px right of the line's start and half a character high, so the pointer is inside
        // the text of that line and not on its edge with the next one.
        orvik_test::DoubleClickAt(
            text->ClientToScreen(at + wxPoint(20, text->GetCharHeight() / 2)));
    }

    // The open document of the file, or nullptr.
    static OrvikTextEditDocument* OpenDocument(const std::string& path)
    {
        // Compares the full path, so a file with the same name in another folder is not taken for
        // it.
        for (wxDocument* doc : GetDocManager()->GetDocumentsVector()) {
            if (doc->GetFilename() == FromUtf8(path))
                return wxDynamicCast(doc, OrvikTextEditDocument);
        }
        return nullptr;
    }

    // A double click on the plate's line that starts with the text takes the
    // caret to the file, opened if need be, where `arrived` holds.
    void ExpectJumpWhere(const wxString& line_start, const std::string& path,
                         const std::function<bool(OrvikTextEditCtrl*)>& arrived)
    {
        const long plate_line = PlateLineStartingWith(line_start);
        // The whole output goes into the failure message, to show what the compiler printed
        // instead.
        ASSERT_GE(plate_line, 0) << Output();
        DoubleClickPlateLine(plate_line);
        OrvikTextEditDocument* doc = nullptr;
        // Polls because the jump is handled through events. `doc` is captured by reference, so a
        // failure reports the line the caret did reach.
        EXPECT_TRUE(WaitFor([&] {
            doc = OpenDocument(path);
            return doc && arrived(doc->GetEditor());
        })) << path << " at "
            << (doc ? doc->GetEditor()->GetCurLine() : wxString("no document"));
    }

    // ... to the line, counted from 0.
    void ExpectJump(const wxString& line_start, const std::string& path, int line)
    {
        // Names the plate line in any failure, since one test makes several jumps.
        SCOPED_TRACE(line_start);
        ExpectJumpWhere(line_start, path,
                        [line](OrvikTextEditCtrl* editor) { return editor->GetCurrentLine() == line; });
    }

    // ... to the line that starts with the text.
    void ExpectJumpToText(const wxString& line_start, const std::string& path,
                          const wxString& text)
    {
        SCOPED_TRACE(line_start + " -> " + text);
        ExpectJumpWhere(line_start, path, [&text](OrvikTextEditCtrl* editor) {
            // Checks the text of the caret's line rather than a line number, for files whose line
            // ends the editor counts differently from the compiler.
            return editor->GetLineText(editor->GetCurrentLine()).StartsWith(text);
        });
    }

    // Compiles the document, with the keys in its editor, in standard-input
    // or file mode.
    [[nodiscard]] bool CompileIn(OrvikTextEditDocument* doc, bool stdin_mode)
    {
        // Written before the command, since the mode is read when a compile starts: 1 pipes the
        // editor text to the compiler, 0 passes the saved file's path.
        m_config->Write(kPrefCompileStdOut, stdin_mode ? 1L : 0L);
        // Focused first so that the compile takes this document, as it would take the one the user
        // is typing in.
        doc->GetEditor()->SetFocus();
        Command(ID_COMPILE);
        return WaitCompiled();
    }

    // The find dialog the program shows, looked up each time: closed, it is
    // destroyed.
    static wxFindReplaceDialog* ShownFindDialog()
    {
        wxFindReplaceDialog* dialog = nullptr;
        // Walks every top-level window, since closing the dialog destroys it and a pointer kept
        // from earlier would be stale. Returns nullptr when no find dialog is shown.
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<wxFindReplaceDialog*>(window); found && found->IsShown())
                dialog = found;
        return dialog;
    }

    // Find as the user runs it where the focus is: Ctrl+F, the text typed
    // into the dialog's field, Return. The dialog stays open.
    static void FindWithKeys(const wxString& text)
    {
        wxUIActionSimulator keys;
        // Real keys, so the shortcut goes to whichever window has the focus, as it would for the
        // user.
        keys.Char('f', wxMOD_CONTROL);
        ASSERT_TRUE(WaitFor([] { return ShownFindDialog() != nullptr; }));
        wxTextCtrl* field = nullptr;
        // The dialog's last text control child is taken as the search field.
        for (wxWindow* child : ShownFindDialog()->GetChildren()) {
            if (auto* found = dynamic_cast<wxTextCtrl*>(child))
                field = found;
        }
        ASSERT_NE(nullptr, field);
        field->SetFocus();
        // Keys simulated before the focus has moved would land in the plate or the editor.
        ASSERT_TRUE(WaitFor([field] { return wxWindow::FindFocus() == field; }));
        // What an earlier search left in the field goes.
        field->SelectAll();
        keys.Text(text.utf8_str());
        // Return is pressed only once the whole word is in the field, or a partial word would be
        // searched. The ASSERTs only leave this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(WaitFor([&] { return field->GetValue() == text; })) << field->GetValue();
        keys.Char(WXK_RETURN);
    }

    // Builds each nsis-doc example that plain makensis builds, through the
    // program, and expects the same installer.
    void CompileEveryExample(bool stdin_mode);

    // The frame of the program this test started; nullptr until StartWithCompiler.
    OrvikFrame* m_frame = nullptr;
    // The program's own config object. Writes to it change preferences for the next compile.
    wxConfigBase* m_config = nullptr;
    // Number of compile-end events seen since the program started, or since a test reset it.
    int m_done = 0;
};

} // namespace

TEST_F(CompileTest, StandardInputErrorLeadsToItsLineAfterALargeTail)
{
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    std::string script = "OutFile \"x.exe\"\nSection\nSectionEnd\n\nBogusCommand here\n";
    while (script.size() < 200 * 1024)
        script += "; a long tail of comment lines that the compiler never reads\n";
    const std::string path = TestFolder() + "/stdin test/err.nsi";
    ASSERT_TRUE(WriteFileBytes(path, script));
    OrvikTextEditDocument* doc = Open(path);
    ASSERT_NE(nullptr, doc);

    Command(ID_COMPILE);
    // Both hold right after the command, because the start happens inside the command's handler.
    EXPECT_TRUE(m_frame->GetCompile()->IsRunning());
    EXPECT_TRUE(Enabled(ID_STOP_COMPILE));
    ASSERT_TRUE(WaitCompiled());
    PumpEvents(200);
    EXPECT_EQ(1, m_done);
    // Standard input is named "<stdin>" and the line is counted from 1 by the compiler.
    EXPECT_TRUE(Output().Contains("Error in script \"<stdin>\" on line 5 -- aborting"));
    EXPECT_EQ("Error creating install.", Status());
    EXPECT_FALSE(Enabled(ID_RUN));
    EXPECT_TRUE(Enabled(ID_COMPILE));

    // The double click takes the line under the pointer.
    OrvikCompileText* text = m_frame->GetCompilePlate()->GetTextCtrl();
    long error_line = -1;
    for (long line = 0; line < text->GetNumberOfLines(); ++line) {
        if (text->GetLineText(line).StartsWith("Error in script"))
            error_line = line;
    }
    ASSERT_GE(error_line, 0);
    EXPECT_EQ("COMPILEPLATE|5|<stdin>", text->GotoErrorCommandForLine(error_line));
    // Plate lines that name no place give an empty command.
    EXPECT_EQ("", text->GotoErrorCommandForLine(0)); // "Processing config: ..."
    text->SetInsertionPointEnd();
    doc->GetEditor()->GotoLine(100);
    DoubleClickPlateLine(error_line);
    EXPECT_TRUE(WaitFor([doc] { return doc->GetEditor()->GetCurrentLine() == 4; }));
    // No word stays selected.
    PumpEvents(100);
    EXPECT_EQ("", text->GetStringSelection());
}

// File mode with blanks in both the folder and the file name. The compiler prints a relative
// output name, and the program must place it in the script's folder.
TEST_F(CompileTest, FileModeInAFolderWithBlanksTakesTheRelativeInstallerPath)
{
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    m_config->Write(kPrefCompileStdOut, 0L);
    const std::string folder = TestFolder() + "/my setup scripts";
    const std::string path = folder + "/Setup Script.nsi";
    ASSERT_TRUE(WriteFileBytes(path, "OutFile \"Setup Out.exe\"\nSection\nSectionEnd\n"));
    ASSERT_NE(nullptr, Open(path));
    EXPECT_FALSE(Enabled(ID_RUN));

    Command(ID_COMPILE);
    ASSERT_TRUE(WaitCompiled());
    // The absolute path expected: the script's folder joined with the "Setup Out.exe" that OutFile
    // named.
    const wxString installer = FromUtf8(folder + "/Setup Out.exe");
    EXPECT_EQ("Output: " + installer, Status());
    EXPECT_EQ(installer, m_frame->GetCompile()->GetInstallerPath());
    EXPECT_TRUE(wxFileName::FileExists(installer));
    // Run becomes available only once the installer is known and was built.
    EXPECT_TRUE(Enabled(ID_RUN));
    EXPECT_EQ(1, m_done);

    // Failing builds, the second one after the compiler printed "Output:".
    const char* failing[] = {"OutFile \"x.exe\"\nSection\nBogus\nSectionEnd\n",
                             "OutFile \"no such folder/x.exe\"\nSection\nSectionEnd\n"};
    // The same file is rewritten for each case, so the compile reads the new text from disk in
    // file mode.
    for (const char* script : failing) {
        ASSERT_TRUE(WriteFileBytes(path, script));
        Command(ID_COMPILE);
        ASSERT_TRUE(WaitCompiled());
        EXPECT_EQ("Error creating install.", Status()) << script;
        // A failed compile forgets the installer path, even when an earlier compile had one.
        EXPECT_EQ("", m_frame->GetCompile()->GetInstallerPath());
        EXPECT_FALSE(Enabled(ID_RUN)) << script;
    }
    // The second failing script makes the compiler print "Output:" before it fails, and that
    // marker alone must not count as success.
    EXPECT_TRUE(Output().Contains("Output: \""));
    // One done event for each of the three compiles.
    EXPECT_EQ(3, m_done);
}

TEST_F(CompileTest, SuccessIsTheExitStatusAndRunNeedsTheInstallerThisCompileWrote)
{
    // Controlled through three files read on every run: the paths to create, the text to print and
    // the exit status. Each case rewrites them before compiling.
    const std::string fake = TestFolder() + "/fake";
    const std::string compiler = fake + "/makensis";
    // Writes the prepared files, prints the prepared output and exits with
    // the prepared status.
    ASSERT_TRUE(WriteScript(compiler, "while IFS= read -r f; do : > \"$f\"; done < '" + fake +
                                          "/writes'\ncat '" + fake + "/output'\nexit $(cat '" +
                                          fake + "/status')\n"));
    ASSERT_NE(nullptr, StartWithCompiler(FromUtf8(compiler)));
    // A folder with blanks and parentheses, where relative output names are placed.
    const std::string folder = TestFolder() + "/my (old) scripts";
    const std::string elsewhere = TestFolder() + "/elsewhere";
    ASSERT_TRUE(WriteFileBytes(folder + "/a.nsi", "Name x\n"));
    std::filesystem::create_directories(folder + "/sub dir");
    std::filesystem::create_directories(elsewhere);
    // Written before the compile: never this compile's installer.
    ASSERT_TRUE(WriteFileBytes(folder + "/old.exe", "old"));
    // Dated an hour back, so a file with this name counts as older than any compile the test runs.
    std::filesystem::last_write_time(
        folder + "/old.exe", std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    ASSERT_NE(nullptr, Open(folder + "/a.nsi"));
    const wxString built = "Compiled successfully; the compiler did not name the installer.";
    struct Case {
        std::string output;
        std::string writes; // one path a line
        int status;
        std::string installer; // "" when unknown
    };
    // The expected installer is a path that an "Output:" line at a line start names and this run
    // created, with exit status 0. Otherwise it is "". Relative names are placed in the script's
    // folder, for example "sub dir/setup.exe" becomes "<folder>/sub dir/setup.exe".
    const Case cases[] = {
        {"Processing...\nOutput: \"" + elsewhere + "/setup.exe\"\nInstall: 1 page\n",
         elsewhere + "/setup.exe\n", 0, elsewhere + "/setup.exe"},
        {"Output: \"sub dir/setup.exe\"\n", folder + "/sub dir/setup.exe\n", 0,
         folder + "/sub dir/setup.exe"},
        // A compiler the script ran first prints its own line before.
        {"Output: \"inner.exe\"\nOutput: \"outer.exe\"\n",
         folder + "/inner.exe\n" + folder + "/outer.exe\n", 0, folder + "/outer.exe"},
        // -V2 and quieter: nothing printed, and yet built.
        {"", "", 0, ""},
        // A script's own text naming another file.
        {"warning: !warning: Output: \"evil.exe\" (a.nsi:2)\n", folder + "/evil.exe\n", 0, ""},
        {"warning: !warning: Output: \"evil.exe\" (a.nsi:2)\nOutput: \"real.exe\"\n",
         folder + "/real.exe\n", 0, folder + "/real.exe"},
        // Named, but not written by this compile, or not at all.
        {"Output: \"old.exe\"\n", "", 0, ""},
        {"Output: \"never.exe\"\n", "", 0, ""},
        // Failures, also after the marker.
        {"Output: \"x.exe\"\nError - aborting creation process\n", folder + "/x.exe\n", 1, ""},
        {"", "", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        // Written before each compile, since the fake reads the files every time it runs.
        ASSERT_TRUE(WriteFileBytes(fake + "/output", c.output));
        ASSERT_TRUE(WriteFileBytes(fake + "/writes", c.writes));
        ASSERT_TRUE(WriteFileBytes(fake + "/status", std::to_string(c.status)));
        Command(ID_COMPILE);
        ASSERT_TRUE(WaitCompiled());
        const wxString installer = FromUtf8(c.installer);
        EXPECT_EQ(installer, m_frame->GetCompile()->GetInstallerPath());
        // Picks the status each case expects: failure first, then a known installer, then output
        // with no "Output:" line start at its beginning (the generic message). Otherwise the
        // output named a file this compile did not write. The "evil.exe" case starts with
        // "warning:", so it expects the generic message.
        if (c.status != 0)
            EXPECT_EQ("Error creating install.", Status());
        else if (!installer.empty())
            EXPECT_EQ("Output: " + installer, Status());
        else if (c.output.rfind("Output: ", 0) != 0)
            EXPECT_EQ(built, Status());
        else
            EXPECT_TRUE(Status().StartsWith("Compiled successfully; no installer \"")) << Status();
        // Run is enabled exactly when the compile knows its installer.
        EXPECT_EQ(!installer.empty(), Enabled(ID_RUN));
    }
}

// -V2 makes makensis print no "Output:" line. The installer is built, but the program is not told
// its name, in either input mode.
TEST_F(CompileTest, TheRealCompilerAtAQuietLevelBuildsInBothModes)
{
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    m_config->Write(kPrefNsisArgs, "-V2");
    const std::string folder = TestFolder() + "/quiet";
    ASSERT_TRUE(WriteFileBytes(folder + "/q.nsi", "OutFile \"q.exe\"\nSection\nSectionEnd\n"));
    ASSERT_NE(nullptr, Open(folder + "/q.nsi"));
    for (long stdin_mode : {1L, 0L}) {
        SCOPED_TRACE(stdin_mode);
        m_config->Write(kPrefCompileStdOut, stdin_mode);
        // Removed first, so its existence afterwards shows this compile wrote it.
        std::filesystem::remove(folder + "/q.exe");
        Command(ID_COMPILE);
        ASSERT_TRUE(WaitCompiled());
        EXPECT_EQ("Compiled successfully; the compiler did not name the installer.", Status());
        EXPECT_TRUE(std::filesystem::exists(folder + "/q.exe"));
        // The file exists, but Run stays off because the compile never named it.
        EXPECT_FALSE(Enabled(ID_RUN));
    }
}

// The stored branding text holds a quote and line breaks followed by compiler directives. The test
// expects a normal build and that the "!system" line never ran.
TEST_F(CompileTest, ABrandingTextCannotAddLinesToTheScript)
{
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    m_config->Write(kPrefUseBrandingText, 1L);
    // If this text were added to the script raw, it would close the quoted string and add a
    // "!system" line and an "!error" line.
    m_config->Write(kPrefBrandingText, "x\"\n!system \"touch pwned\"\r\n!error \"stop\"");
    const std::string folder = TestFolder() + "/brand";
    ASSERT_TRUE(WriteFileBytes(folder + "/b.nsi", "OutFile \"b.exe\"\nSection\nSectionEnd\n"));
    ASSERT_NE(nullptr, Open(folder + "/b.nsi"));
    Command(ID_COMPILE);
    ASSERT_TRUE(WaitCompiled());
    EXPECT_EQ(FromUtf8("Output: " + folder + "/b.exe"), Status()) << Output();
    // The file that "!system" would have created is absent.
    EXPECT_FALSE(std::filesystem::exists(folder + "/pwned"));
}

// A saved script builds through standard input the installer the command
// line builds from its file: the compiler reads the file's own bytes.
TEST_F(CompileTest, StandardInputBuildsTheInstallerTheCommandLineBuilds)
{
    // The file's bytes go to the compiler unchanged, so standard input gives the same installer as
    // a plain command line run on the file.
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    // UTF-16 with its mark, in either byte order.
    auto utf16 = [](const std::u16string& text, bool big_endian) {
        // Each 16-bit unit, the byte-order mark first, is split into two bytes. Little-endian puts
        // the low byte first, so the mark U+FEFF is written FF FE, and big-endian writes FE FF.
        std::string bytes;
        for (const char16_t unit : u"\uFEFF" + text) {
            const char high = static_cast<char>(unit >> 8);
            const char low = static_cast<char>(unit & 0xFF);
            bytes += big_endian ? high : low;
            bytes += big_endian ? low : high;
        }
        return bytes;
    };
    // Installer texts outside ASCII, in each of the file's encodings.
    const std::string body_1252 = "Name \"Caf\xe9 \x80 na\xefve\"\r\nOutFile \"s.exe\"\r\n"
                                  "Caption \"\xc0 \xdf\"\r\nSection\r\nDetailPrint \"\xfc\"\r\n"
                                  "SectionEnd";
    const std::string body_utf8 = "Name \"Caf\xc3\xa9 \xe2\x82\xac\"\nOutFile \"s.exe\"\n"
                                  "Section\nDetailPrint \"\xc3\xbc\"\nSectionEnd\n";
    const std::u16string body_utf16 =
        u"Name \"Caf\u00e9 \u20ac \u65e5\u672c\"\r\nOutFile \"s.exe\"\r\n"
        u"Section\r\nDetailPrint \"\u00fc \u0416\"\r\nSectionEnd\r\n";
    // The arguments are given both to the plain reference run and to the program, so the two
    // builds differ only in how the script reaches the compiler.
    struct Case {
        const char* name;
        std::string bytes;
        const char* args;
        OrvikScriptEncoding encoding; // as the editor reads the file
    };
    const Case cases[] = {
        {"cp1252", body_1252, "-INPUTCHARSET CP1252", OrvikScriptEncoding::Windows1252},
        {"utf8 mark", "\xef\xbb\xbf" + body_utf8, "-INPUTCHARSET CP1252",
         OrvikScriptEncoding::Utf8Bom},
        {"utf16le mark", utf16(body_utf16, false), "", OrvikScriptEncoding::Utf16LeBom},
        {"utf16be mark", utf16(body_utf16, true), "", OrvikScriptEncoding::Utf16BeBom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = TestFolder() + "/bytes " + c.name;
        const std::string path = folder + "/s.nsi";
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        // The reference build: makensis started in the script's folder with the bare file name and
        // a 60-second limit. Its installer bytes are what the program's build must match.
        std::vector<std::string> argv{Makensis()};
        for (std::string& word : SplitArguments(c.args))
            argv.push_back(std::move(word));
        argv.push_back("s.nsi");
        OrvikCaptureOptions options;
        options.working_folder = folder;
        const auto plain = RunCapturingOutput(argv, 60000, options);
        ASSERT_TRUE(plain.has_value());
        ASSERT_EQ(0, plain->exit_code) << plain->output;
        const std::string expected = ReadFileBytes(folder + "/s.exe");
        ASSERT_FALSE(expected.empty());
        // Deleted, so the installer found after the program's compile is the one it built.
        std::filesystem::remove(folder + "/s.exe");

        // Set before opening the document, so the program's compile uses the same arguments as the
        // reference run.
        m_config->Write(kPrefNsisArgs, c.args);
        OrvikTextEditDocument* doc = Open(path);
        ASSERT_NE(nullptr, doc);
        // The editor must have read the file in the encoding the case names. Otherwise the bytes
        // it could send would differ from the file.
        EXPECT_EQ(c.encoding, doc->GetEditor()->GetScriptEncoding());
        Command(ID_COMPILE);
        ASSERT_TRUE(WaitCompiled());
        EXPECT_EQ(FromUtf8("Output: " + folder + "/s.exe"), Status()) << Output();
        // The installer matches the reference run byte for byte.
        EXPECT_TRUE(ReadFileBytes(folder + "/s.exe") == expected);
        // The document itself is untouched.
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(c.bytes, ReadFileBytes(path));
        // Closed without saving, so the next case starts from no open document.
        GetDocManager()->CloseDocument(doc, true);
        PumpEvents(20);
    }
}

// Whatever the branding text holds, the compile gets one string of it.
TEST_F(CompileTest, ABrandingTextEndingInAnEscapeStillCompiles)
{
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    m_config->Write(kPrefUseBrandingText, 1L);
    const std::string folder = TestFolder() + "/brand end";
    ASSERT_TRUE(WriteFileBytes(folder + "/b.nsi", "OutFile \"b.exe\"\nSection\nSectionEnd\n"));
    ASSERT_NE(nullptr, Open(folder + "/b.nsi"));
    // Each text ends in a backslash or a dollar-backslash pair. Placed raw before a closing quote,
    // such an ending could run into it. The test expects an installer for every one.
    for (const char* text : {"Built by me $\\", "a$$\\", "\\", "$\\\"$\\"}) {
        SCOPED_TRACE(text);
        m_config->Write(kPrefBrandingText, FromUtf8(text));
        // Removed each round, so every text proves its own build.
        std::filesystem::remove(folder + "/b.exe");
        Command(ID_COMPILE);
        ASSERT_TRUE(WaitCompiled());
        EXPECT_EQ(FromUtf8("Output: " + folder + "/b.exe"), Status()) << Output();
        EXPECT_TRUE(std::filesystem::exists(folder + "/b.exe"));
    }
}

TEST_F(CompileTest, TheCompilerGetsTheEditorTextArgumentsAndFolder)
{
    const std::string folder = TestFolder() + "/fake";
    const std::string compiler = folder + "/makensis";
    // A probe compiler. It writes its arguments one per line, its working folder and all of its
    // standard input into files, creates a.exe where it runs, and prints the "Output:" line that
    // names it.
    ASSERT_TRUE(WriteScript(compiler, "printf '%s\\n' \"$@\" > \"" + folder + "/args\"\npwd > \"" +
                                          folder + "/pwd\"\ncat > \"" + folder +
                                          "/input\"\n: > a.exe\necho 'Output: \"a.exe\"'\n"));
    ASSERT_NE(nullptr, StartWithCompiler(FromUtf8(compiler)));
    // The quotes around "a b" are removed and the blank stays inside one argument, as the recorded
    // "-DNAME=a b" shows.
    m_config->Write(kPrefNsisArgs, "-V2 -DNAME='a b'");
    m_config->Write(kPrefUseBrandingText, 1L);
    // A stored value with a quote and line breaks stays one line of text.
    m_config->Write(kPrefBrandingText, "Brand \"x\"\r\n!system \"touch pwned\"");
    const std::string script_folder = TestFolder() + "/the scripts";
    const std::string path = script_folder + "/Main.NSI";
    ASSERT_TRUE(WriteFileBytes(path, "Name x\r\n"));
    OrvikTextEditDocument* doc = Open(path);
    ASSERT_NE(nullptr, doc);
    // Unsaved text is what gets compiled.
    doc->GetEditor()->AppendText(wxString::FromUTF8("SectionEnd \xc3\xa4"));

    Command(ID_COMPILE);
    ASSERT_TRUE(WaitCompiled());
    // The editor's text, a line end, and the branding line the program adds, with quote, CR and LF
    // each written as a "$\" escape so that the whole text stays on one line.
    EXPECT_EQ("Name x\r\nSectionEnd \xc3\xa4\n"
              "BrandingText \"Brand $\\\"x$\\\"$\\r$\\n!system $\\\"touch pwned$\\\"\"\n ",
              ReadFileBytes(folder + "/input"));
    // The final "-" stands for the script on standard input. It comes after the user's arguments.
    EXPECT_EQ("-V2\n-DNAME=a b\n-\n", ReadFileBytes(folder + "/args"));
    // The compiler runs in the script's folder, so relative paths in the script resolve there.
    EXPECT_EQ(script_folder + "\n", ReadFileBytes(folder + "/pwd"));
    // The program itself stays where it was.
    EXPECT_NE(FromUtf8(script_folder), wxGetCwd());
    EXPECT_EQ(FromUtf8(path), m_frame->GetCompile()->GetLastScript());
    // The probe's relative "a.exe" is placed in the script's folder, where the probe created it.
    EXPECT_EQ(FromUtf8("Output: " + script_folder + "/a.exe"), Status());

    // File mode: the script path last, the input closed at once. The edits
    // not saved are asked about first: Cancel compiles nothing, No compiles
    // the saved file, Yes saves them first.
    m_config->Write(kPrefCompileStdOut, 0L);
    // Emptied, so after Cancel an empty file shows that no compiler started.
    WriteFileBytes(folder + "/args", "");
    wxString message;
    wxTEST_DIALOG(Command(ID_COMPILE), AnswerMessage(wxID_CANCEL, &message));
    EXPECT_EQ("\"Main.NSI\" has changes that are not saved.\nSave them before compiling?  No "
              "compiles the saved file without them.",
              message);
    EXPECT_FALSE(m_frame->GetCompile()->IsRunning());
    EXPECT_EQ("", ReadFileBytes(folder + "/args"));
    // Both answers compile. No compiles the file as saved and leaves the document modified. Yes
    // saves first and clears the modified flag.
    for (const int answer : {wxID_NO, wxID_YES}) {
        wxTEST_DIALOG(Command(ID_COMPILE), AnswerMessage(answer, &message));
        ASSERT_TRUE(WaitCompiled(10000));
        // In file mode the script's full path comes last in place of "-".
        EXPECT_EQ("-V2\n-DNAME=a b\n" + path + "\n", ReadFileBytes(folder + "/args"));
        // The probe's cat read nothing: standard input is closed in file mode.
        EXPECT_EQ("", ReadFileBytes(folder + "/input"));
        EXPECT_EQ(answer == wxID_YES ? "Name x\r\nSectionEnd \xc3\xa4" : "Name x\r\n",
                  ReadFileBytes(path));
        EXPECT_EQ(answer == wxID_NO, doc->IsModified());
    }
    // Saved: no question.
    Command(ID_COMPILE);
    ASSERT_TRUE(WaitCompiled(10000));
}

TEST_F(CompileTest, FakeCompilerOutputShowsExactlyAsWritten)
{
    std::string bytes;
    // Over 2 MiB of output lines, each holding two-, three- and four-byte UTF-8 characters. Every
    // third line ends in CR LF.
    for (int i = 0; bytes.size() < 2 * 1024 * 1024; ++i) {
        bytes += "Zeile " + std::to_string(i) +
                 ": \xc3\xa4\xc3\xb6\xc3\xbc \xe2\x82\xac \xf0\x9f\x93\xa6 \xd0\x96";
        bytes += i % 3 == 0 ? "\r\n" : "\n";
    }
    // The length is given as 21, so the NUL byte and the text after it stay in the string: 10 + 1
    // + 9 + 1 bytes.
    bytes += std::string("before NUL\0after NUL\n", 21);
    const std::string data = TestFolder() + "/output.bin";
    ASSERT_TRUE(WriteFileBytes(data, bytes));
    const std::string compiler = TestFolder() + "/fake makensis";
    // Prints the data file as it is. The path has a blank in it.
    ASSERT_TRUE(WriteScript(compiler, "cat '" + data + "'\n"));
    ASSERT_NE(nullptr, StartWithCompiler(FromUtf8(compiler)));
    const std::string path = TestFolder() + "/a.nsi";
    ASSERT_TRUE(WriteFileBytes(path, "Name x\n"));
    ASSERT_NE(nullptr, Open(path));

    Command(ID_COMPILE);
    ASSERT_TRUE(WaitCompiled());
    // A fresh decoder of the program's own type gives the expected text. Finish releases anything
    // the last bytes left pending.
    OrvikOutputDecoder decoder;
    const std::wstring expected = decoder.Decode(bytes) + decoder.Finish();
    const wxString shown = Output();
    // The lengths are compared first, so a mismatch reports two numbers rather than megabytes of
    // text.
    EXPECT_EQ(expected.size(), shown.length());
    EXPECT_TRUE(shown.ToStdWstring() == expected);
    // The NUL byte is shown as U+FFFD, and the text after it is still shown.
    EXPECT_TRUE(shown.EndsWith(L"before NUL\uFFFDafter NUL\n"));
    EXPECT_EQ(1, m_done);
    // The fake printed no "Output:" line, so Run stays off.
    EXPECT_FALSE(Enabled(ID_RUN));
}

// The real compiler runs "!system sleep 613" and blocks there. The unusual number lets CommandRuns
// find that one process.
TEST_F(CompileTest, StopEndsAHangingCompileWithOneDone)
{
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    const std::string path = TestFolder() + "/hang.nsi";
    ASSERT_TRUE(WriteFileBytes(path, "OutFile \"x.exe\"\n!system \"sleep 613\"\nSection\n"
                                     "SectionEnd\n"));
    ASSERT_NE(nullptr, Open(path));
    Command(ID_COMPILE);
    // Stop is tried only once the sleep is running, so the test stops a compile that is hanging
    // and not one still starting.
    ASSERT_TRUE(WaitFor([] { return CommandRuns("sleep 613"); }, 10000));
    EXPECT_TRUE(m_frame->GetCompile()->IsRunning());
    EXPECT_TRUE(Enabled(ID_STOP_COMPILE));

    wxStopWatch watch;
    Command(ID_STOP_COMPILE);
    ASSERT_TRUE(WaitCompiled(5000));
    // Stop must end the compile within 5 s scaled, long before the sleep would end.
    EXPECT_LT(watch.Time(), orvik_test::Scaled(5000));
    PumpEvents(200);
    EXPECT_EQ(1, m_done);
    // The child that the compiler started has ended too, and no ended child is left unreaped.
    EXPECT_FALSE(CommandRuns("sleep 613"));
    EXPECT_EQ(0, ZombieChildren());
    EXPECT_EQ("Stopped.", Status());
    EXPECT_FALSE(Enabled(ID_STOP_COMPILE));
    // The compile stopped before the Section, so no installer was written.
    EXPECT_FALSE(std::filesystem::exists(TestFolder() + "/x.exe"));
}

// The fake compiler ignores SIGTERM. Since ignored signals stay ignored across exec, the sleep it
// starts ignores SIGTERM too.
TEST_F(CompileTest, StopDoesNotWaitForACompilerThatIgnoresIt)
{
    // SIGTERM stays ignored in the sleep it runs.
    ASSERT_NE(nullptr, StartWithFakeCompiler("trap '' TERM\nsleep 612\n"));
    Command(ID_COMPILE);
    long sleeper = 0;
    // The sleep's process id is kept, to check that one process alone right after Stop.
    ASSERT_TRUE(WaitFor([&] { return (sleeper = CommandPid("sleep 612")) != 0; }, 10000));

    Command(ID_STOP_COMPILE);
    // Back before the compiler has gone: the grace period passes while the
    // window goes on. (A look at one process: a search of them all may
    // outlast the grace on a busy machine.)
    EXPECT_TRUE(orvik_test::ProcessRuns(sleeper));
    EXPECT_TRUE(m_frame->GetCompile()->IsRunning());
    // The compile still ends within 10 s, and the sleep with it.
    ASSERT_TRUE(WaitCompiled(10000));
    EXPECT_FALSE(CommandRuns("sleep 612"));
    EXPECT_EQ("Stopped.", Status());
    EXPECT_EQ(1, m_done);
}

TEST_F(CompileTest, ACompilerEndedByASignalIsNamed)
{
    // The fake prints an "Output:" line and then kills its own shell with SIGSEGV.
    ASSERT_NE(nullptr, StartWithFakeCompiler("echo 'Output: \"a.exe\"'\nkill -SEGV $$\n"));
    Command(ID_COMPILE_AND_RUN);
    ASSERT_TRUE(WaitCompiled());
    // The status names the signal and its description rather than giving an exit code.
    EXPECT_EQ("The compiler was ended by SIGSEGV (Segmentation fault).", Status());
    // Despite the printed "Output:" line, a compiler killed by a signal gives no installer, so
    // Compile and Run starts nothing.
    EXPECT_EQ("", m_frame->GetCompile()->GetInstallerPath());
}

TEST_F(CompileTest, AForcedCloseEndsARunningCompile)
{
    // exec makes the sleep the compiler process itself, with no shell between.
    ASSERT_NE(nullptr, StartWithFakeCompiler("exec sleep 611\n"));
    Command(ID_COMPILE);
    ASSERT_TRUE(WaitFor([] { return CommandRuns("sleep 611"); }));

    CloseFrame(); // a close that cannot be refused
    EXPECT_EQ(nullptr, GetMainFrame());
    // Closing the frame ended the child, and it was reaped: no zombie remains.
    EXPECT_FALSE(CommandRuns("sleep 611"));
    EXPECT_EQ(0, ZombieChildren());
}

TEST_F(CompileTest, CompileAndRunStartsTheInstallerOnceThroughWine)
{
    const std::string bin = TestFolder() + "/bin";
    const std::string log = TestFolder() + "/wine.log";
    // A fake wine on PATH that writes each run's arguments, each followed by "|", as one line of a
    // log.
    ASSERT_TRUE(WriteScript(bin + "/wine",
                            "printf '%s|' \"$@\" >> '" + log + "'\necho >> '" + log + "'\n"));
    EnvGuard path_guard("PATH", bin + ":" + std::getenv("PATH"));
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    // After C++ unescaping the stored text is: /S --dir "C:\\a b". The expected log shows it split
    // into three arguments, the quotes removed, and the doubled backslash given as one.
    m_config->Write(kPrefRunArgs, "/S --dir \"C:\\\\a b\"");
    const std::string folder = TestFolder() + "/run me";
    ASSERT_TRUE(WriteFileBytes(folder + "/r.nsi", "OutFile \"r.exe\"\nSection\nSectionEnd\n"));
    ASSERT_NE(nullptr, Open(folder + "/r.nsi"));

    Command(ID_COMPILE_AND_RUN);
    ASSERT_TRUE(WaitCompiled());
    const std::string once = folder + "/r.exe|/S|--dir|C:\\a b|\n";
    // One run is expected. The log line holds the installer path first, then the run arguments.
    EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(log) == once; }, 5000));
    // Repeated update events must not start the installer again.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Enabled(ID_RUN));
    // Time for a second, unwanted run to show up in the log before it is checked.
    PumpEvents(300);
    EXPECT_EQ(once, ReadFileBytes(log));

    // A later plain compile does not run it again; Run does.
    Command(ID_COMPILE);
    ASSERT_TRUE(WaitCompiled());
    PumpEvents(300);
    EXPECT_EQ(once, ReadFileBytes(log));
    Command(ID_RUN);
    EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(log) == once + once; }, 5000));
}

// Run starts the installer this compile wrote: not the one a compiler that
// the script runs first writes, not an older one where the script does not
// write any more.
TEST_F(CompileTest, CompileAndRunStartsOnlyTheInstallerThisCompileWrote)
{
    const std::string bin = TestFolder() + "/bin";
    const std::string log = TestFolder() + "/wine.log";
    ASSERT_TRUE(WriteScript(bin + "/wine",
                            "printf '%s|' \"$@\" >> '" + log + "'\necho >> '" + log + "'\n"));
    EnvGuard path_guard("PATH", bin + ":" + std::getenv("PATH"));
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    const std::string folder = TestFolder() + "/two installers";
    ASSERT_TRUE(
        WriteFileBytes(folder + "/helper.nsi", "OutFile \"helper.exe\"\nSection\nSectionEnd\n"));
    const auto an_hour_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    struct Case {
        const char* script;
        const char* old_file; // written before the compile; nullptr for none
        const char* installer;
    };
    // The expected installer, relative to the script's folder. The first script builds helper.exe
    // with "!makensis" before its own installer. The others move with "!cd" after an old file of
    // the same name was left in the top folder.
    const Case cases[] = {
        {"!makensis \"helper.nsi\"\nOutFile \"main.exe\"\nSection\nSectionEnd\n", nullptr,
         "main.exe"},
        {"!cd sub\nOutFile \"x.exe\"\nSection\nSectionEnd\n", "x.exe", "sub/x.exe"},
        {"!cd 'sub'\n  !CD \"../other dir\"\nOutFile \"y.exe\"\nSection\nSectionEnd\n", "y.exe",
         "other dir/y.exe"},
    };
    for (long stdin_mode : {1L, 0L}) {
        m_config->Write(kPrefCompileStdOut, stdin_mode);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.script) + (stdin_mode ? " stdin" : " file"));
            std::filesystem::create_directories(folder + "/sub");
            std::filesystem::create_directories(folder + "/other dir");
            // Removed so that each case must write its installer again.
            std::filesystem::remove(folder + "/" + c.installer);
            if (c.old_file) {
                // An old installer in the script's folder, dated an hour back, where the script no
                // longer writes.
                ASSERT_TRUE(WriteFileBytes(folder + "/" + c.old_file, "old"));
                std::filesystem::last_write_time(folder + "/" + c.old_file, an_hour_ago);
            }
            ASSERT_TRUE(WriteFileBytes(folder + "/main.nsi", c.script));
            OrvikTextEditDocument* doc = Open(folder + "/main.nsi");
            ASSERT_NE(nullptr, doc);
            // Deleted, so the log shows only this compile's run.
            std::filesystem::remove(log);
            Command(ID_COMPILE_AND_RUN);
            ASSERT_TRUE(WaitCompiled());
            const std::string installer = folder + "/" + c.installer;
            EXPECT_EQ(FromUtf8("Output: " + installer), Status()) << Output();
            // Exactly one run, of the expected installer, with no run arguments.
            EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(log) == installer + "|\n"; }, 5000))
                << ReadFileBytes(log);
            // Closed without saving, so the next case opens main.nsi afresh.
            GetDocManager()->CloseDocument(doc, true);
            PumpEvents(20);
        }
    }

    // An installer this compile did not write is not run; Run says so.
    const std::string compiler = TestFolder() + "/fake/makensis";
    // Prints an "Output:" line without creating any file, so the compile cannot know which
    // installer it wrote.
    ASSERT_TRUE(WriteScript(compiler, "echo 'Output: \"x.exe\"'\n"));
    m_config->Write(kPrefNsisPath, FromUtf8(compiler));
    ASSERT_NE(nullptr, Open(folder + "/main.nsi"));
    std::filesystem::remove(log);
    wxString message;
    // The message box comes while the compile ends, so the wait runs inside wxTEST_DIALOG.
    wxTEST_DIALOG(
        {
            Command(ID_COMPILE_AND_RUN);
            ASSERT_TRUE(WaitCompiled());
        },
        ExpectMessage(&message));
    EXPECT_EQ("The installer that this compile wrote is not known, so it cannot be run.", message);
    EXPECT_FALSE(Enabled(ID_RUN));
    // No log file: wine never ran.
    EXPECT_FALSE(std::filesystem::exists(log));
}

TEST_F(CompileTest, RunSaysWhenTheInstallerIsGone)
{
    const std::string bin = TestFolder() + "/bin";
    const std::string log = TestFolder() + "/wine.log";
    // A fake wine on PATH that logs its arguments, so any run would show.
    ASSERT_TRUE(WriteScript(bin + "/wine", "echo \"$@\" >> '" + log + "'\n"));
    EnvGuard path_guard("PATH", bin + ":" + std::getenv("PATH"));
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    const std::string path = TestFolder() + "/r.nsi";
    ASSERT_TRUE(WriteFileBytes(path, "OutFile \"r.exe\"\nSection\nSectionEnd\n"));
    ASSERT_NE(nullptr, Open(path));
    Command(ID_COMPILE);
    ASSERT_TRUE(WaitCompiled());
    ASSERT_TRUE(Enabled(ID_RUN));

    // The installer is deleted after the compile enabled Run.
    std::filesystem::remove(TestFolder() + "/r.exe");
    wxString message;
    wxTEST_DIALOG(Command(ID_RUN), ExpectMessage(&message));
    EXPECT_EQ(FromUtf8("The installer \"" + TestFolder() +
                       "/r.exe\" is gone: it was deleted or moved after the compile."),
              message);
    // After the message, Run is disabled, and wine never ran.
    EXPECT_FALSE(Enabled(ID_RUN));
    EXPECT_FALSE(std::filesystem::exists(log));
}

TEST_F(CompileTest, RunWithoutWineSaysWhatIsMissing)
{
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    const std::string path = TestFolder() + "/r.nsi";
    ASSERT_TRUE(WriteFileBytes(path, "OutFile \"r.exe\"\nSection\nSectionEnd\n"));
    ASSERT_NE(nullptr, Open(path));
    Command(ID_COMPILE);
    ASSERT_TRUE(WaitCompiled());
    ASSERT_TRUE(Enabled(ID_RUN));

    const std::string empty_bin = TestFolder() + "/empty bin";
    std::filesystem::create_directories(empty_bin);
    // PATH is changed only after the compile, so the real makensis is not affected and only the
    // lookup of wine fails.
    EnvGuard path_guard("PATH", empty_bin);
    wxString message;
    wxTEST_DIALOG(Command(ID_RUN), ExpectMessage(&message));
    EXPECT_TRUE(message.Contains("Wine")) << message;
}

// Each refusal shows a message, starts nothing, and clears the plate and the status bar. The test
// fills them with old text first to show they were cleared.
TEST_F(CompileTest, RefusalsSayWhyAndLeaveThePlateAndStatusCleared)
{
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    const std::string empty_bin = TestFolder() + "/empty bin";
    std::filesystem::create_directories(empty_bin);
    // An empty PATH makes the bare name "makensis" unfindable. The other compilers are given as
    // full paths.
    EnvGuard path_guard("PATH", empty_bin);
    const std::string header = TestFolder() + "/inc.nsh";
    ASSERT_TRUE(WriteFileBytes(header, "Name x\n"));
    ASSERT_NE(nullptr, Open(header));
    struct Case {
        std::string compiler;
        std::string message;
    };
    // Four refusals: a path that does not exist, a folder in place of a program, a bare name
    // missing from PATH, and a working compiler asked to build an ".nsh" header.
    const Case cases[] = {
        {TestFolder() + "/missing/makensis",
         "Could not locate makensis at \"" + TestFolder() + "/missing/makensis\"."},
        {TestFolder(), "Could not locate makensis at \"" + TestFolder() + "\"."},
        {"makensis", "Could not locate \"makensis\" on the PATH."},
        {Makensis(), "Only nsi files can be compiled."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compiler);
        m_config->Write(kPrefNsisPath, FromUtf8(c.compiler));
        // Old text, put there so that an empty plate afterwards shows the refusal cleared it.
        m_frame->GetCompilePlate()->AppendText("old output");
        m_frame->SetStatusText("old status", 0);
        wxString message;
        bool started = true;
        // Start is called directly, so its return value shows the refusal.
        wxTEST_DIALOG(started = m_frame->GetCompile()->Start(false), ExpectMessage(&message));
        EXPECT_FALSE(started);
        EXPECT_EQ(FromUtf8(c.message), message);
        EXPECT_FALSE(m_frame->GetCompile()->IsRunning());
        EXPECT_EQ("", Output());
        EXPECT_EQ("", Status());
    }
    // The refused header still became the last compiled script.
    EXPECT_EQ(FromUtf8(header), m_frame->GetCompile()->GetLastScript());

    // A script never saved has no file for the compiler to start in.
    ASSERT_NE(nullptr, NewDocument());
    wxString message;
    wxTEST_DIALOG(Command(ID_COMPILE), ExpectMessage(&message));
    EXPECT_EQ("\"Untitled1\" has never been saved.\nSave the script before compiling it.", message);
    EXPECT_FALSE(m_frame->GetCompile()->IsRunning());
    PumpEvents(100);
    // A refused start sends no compile-end event.
    EXPECT_EQ(0, m_done);
}

TEST_F(CompileTest, ABareCompilerNameIsLookedUpOnThePath)
{
    const std::string bin = TestFolder() + "/bin";
    // Prints $0, which holds the path the shell script was started through.
    ASSERT_TRUE(WriteScript(bin + "/my-makensis", "echo \"ran from $0\"\n"));
    EnvGuard path_guard("PATH", bin + ":" + std::getenv("PATH"));
    // A bare name: the program must look it up on PATH.
    ASSERT_NE(nullptr, StartWithCompiler("my-makensis"));
    const std::string path = TestFolder() + "/a.nsi";
    ASSERT_TRUE(WriteFileBytes(path, "Name x\n"));
    ASSERT_NE(nullptr, Open(path));
    Command(ID_COMPILE);
    ASSERT_TRUE(WaitCompiled());
    // The output shows the full path in the bin folder, so the program found the name on PATH.
    EXPECT_EQ(FromUtf8("ran from " + bin + "/my-makensis\n"), Output());
}

TEST_F(CompileTest, NoSecondCompileOrCloseWhileTheScriptIsHandedOver)
{
    const std::string compiler = TestFolder() + "/makensis";
    // exec keeps the compiler alive for 30 s while its standard input is not read.
    ASSERT_TRUE(WriteScript(compiler, "exec sleep 30\n"));
    ASSERT_NE(nullptr, StartWithCompiler(FromUtf8(compiler)));
    const std::string path = TestFolder() + "/a.nsi";
    ASSERT_TRUE(WriteFileBytes(path, "Name x\nSection\nSectionEnd\n"));
    ASSERT_NE(nullptr, Open(path));

    // The first start succeeds. Standard-input mode is the default here, so the script text is
    // still being handed over.
    ASSERT_TRUE(m_frame->GetCompile()->Start(false));
    wxString message;
    bool started = true;
    // Its lines are still queued: nothing has been handled yet.
    wxTEST_DIALOG(started = m_frame->GetCompile()->Start(false), ExpectMessage(&message));
    EXPECT_FALSE(started);
    EXPECT_EQ("Last compile call has not completed.\nPlease wait for last process to finish "
              "before compiling another script.",
              message);
    // Closing the frame is refused as well, with a message.
    wxTEST_DIALOG(m_frame->Close(), ExpectMessage(&message));
    EXPECT_EQ("A script is compiling.  Please stop before closing.", message);
    PumpEvents(50);
    EXPECT_EQ(m_frame, GetMainFrame());

    // Stop ends the waiting compiler, and only one done event arrives.
    Command(ID_STOP_COMPILE);
    ASSERT_TRUE(WaitCompiled(5000));
    EXPECT_EQ(1, m_done);
}

TEST_F(CompileTest, ACompilerThatCannotStartIsReportedWithTheSystemsReason)
{
    const std::string plain = TestFolder() + "/plain/makensis";
    // A plain file that is not executable.
    ASSERT_TRUE(WriteFileBytes(plain, "not a program"));
    const std::string bad = TestFolder() + "/bad interpreter/makensis";
    // An executable script whose interpreter does not exist.
    ASSERT_TRUE(WriteFileBytes(bad, "#!/no/such/sh -e\necho\n"));
    ASSERT_EQ(0, ::chmod(bad.c_str(), 0755));
    ASSERT_NE(nullptr, StartWithCompiler(FromUtf8(plain)));
    const std::string path = TestFolder() + "/a.nsi";
    ASSERT_TRUE(WriteFileBytes(path, "Name x\n"));
    ASSERT_NE(nullptr, Open(path));
    struct Case {
        std::string compiler;
        std::string reason;
    };
    const Case cases[] = {
        {plain, "Permission denied"},
        {bad, "bad interpreter \"/no/such/sh\": No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compiler);
        m_config->Write(kPrefNsisPath, FromUtf8(c.compiler));
        // Reset so each case checks its own single done event.
        m_done = 0;
        // Start returns true and the compile is already not running: a failed start is reported
        // through the plate and the done event, not by the return value.
        EXPECT_TRUE(m_frame->GetCompile()->Start(false));
        EXPECT_FALSE(m_frame->GetCompile()->IsRunning());
        ASSERT_TRUE(WaitFor([this] { return m_done == 1; }));
        // The plate names the compiler and the system's reason. For the script, the reason names
        // the interpreter in the "#!" line.
        EXPECT_EQ(
            FromUtf8("ERROR FOLLOWS\nCould not start \"" + c.compiler + "\": " + c.reason + "\n"),
            Output());
        EXPECT_EQ("Error creating install.", Status());
    }
}

// The output shows in a fixed-width font of the size the preferences name.
TEST_F(CompileTest, TheOutputShowsInAFixedWidthFontOfTheChosenSize)
{
    // The preference file is written before the program starts, so it reads font size 12 when it
    // builds the plate.
    ASSERT_TRUE(WriteFileBytes(std::string(ConfigStorePath().utf8_str()),
                               "[Preferences]\nCheckIfDefaultEditor=0\nFontSize=12\n"));
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    OrvikCompileText* text = m_frame->GetCompilePlate()->GetTextCtrl();
    // Style 0 is where the text is drawn, and wxSTC_STYLE_DEFAULT is what other styles take their
    // settings from. Both must have the size and the fixed width.
    for (int style : {0, int(wxSTC_STYLE_DEFAULT)}) {
        SCOPED_TRACE(style);
        EXPECT_EQ(12, text->StyleGetSize(style));
        EXPECT_GT(text->TextWidth(style, "MMMM"), 0);
        // Equal widths for "iiii" and "MMMM" show a fixed-width font.
        EXPECT_EQ(text->TextWidth(style, "iiii"), text->TextWidth(style, "MMMM"));
    }
}

TEST_F(CompileTest, ThePlatesMenuOffersOnlyWhatReadOnlyTextTakes)
{
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    OrvikCompilePlate* plate = m_frame->GetCompilePlate();
    plate->AppendText("first line of the output\nsecond line\n");
    OrvikCompileText* text = plate->GetTextCtrl();
    PumpEvents(100);

    // Answers the plate's context menu with the given keys and records its entries as
    // "label:enabled|".
    orvik_test::MenuAnswer menu(text);
    // Each click at another character: two at one place would be a double click.
    auto right_click = [&](int character, std::vector<int> answer) {
        menu.Prepare(std::move(answer));
        // Clicks at a character's position, 2 px to the right and half a line down, inside the
        // first line.
        const wxPoint at = text->PointFromPosition(character) + wxPoint(2, text->TextHeight(0) / 2);
        wxUIActionSimulator sim;
        sim.MouseMove(text->ClientToScreen(at));
        PumpEvents(50);
        sim.MouseClick(wxMOUSE_BTN_RIGHT);
        return menu.WaitClosed();
    };

    // Nothing selected: nothing to copy; no Undo, Redo, Cut, Paste or Delete.
    ASSERT_TRUE(right_click(20, {WXK_ESCAPE}));
    EXPECT_EQ("Copy:0|Select All:1|", menu.Shown());
    EXPECT_EQ("", text->GetSelectedText());

    text->SetSelection(0, 10);
    // Down highlights the first entry, Copy. It copies the ten selected characters.
    ASSERT_TRUE(right_click(5, {WXK_DOWN, WXK_RETURN}));
    EXPECT_EQ("Copy:1|Select All:1|", menu.Shown());
    EXPECT_EQ("first line", ClipboardText());

    // Up goes to the last entry, Select All. Afterwards the selection is the whole text.
    ASSERT_TRUE(right_click(14, {WXK_UP, WXK_RETURN}));
    EXPECT_TRUE(WaitFor([text] { return text->GetSelectedText().StartsWith("first"); }));
    EXPECT_EQ(text->GetText(), text->GetSelectedText());
    // Still read-only.
    EXPECT_TRUE(text->GetReadOnly());

    // A right click beside the text, below its last line, keeps the
    // selection: Copy copies it all.
    menu.Prepare({WXK_DOWN, WXK_RETURN});
    wxUIActionSimulator sim;
    // The middle of the plate, 5 px above its bottom: past the last line of text, where a click
    // must keep the selection.
    sim.MouseMove(
        text->ClientToScreen(wxPoint(text->GetClientSize().x / 2, text->GetClientSize().y - 5)));
    PumpEvents(50);
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(menu.WaitClosed());
    EXPECT_EQ("Copy:1|Select All:1|", menu.Shown());
    EXPECT_EQ(text->GetText(), text->GetSelectedText());
    EXPECT_TRUE(WaitFor([text] { return ClipboardText() == text->GetText(); })) << ClipboardText();

    // The keys the menu names copy from the plate, not from the editor.
    const std::string path = TestFolder() + "/a.nsi";
    ASSERT_TRUE(WriteFileBytes(path, "Name editor\n"));
    OrvikTextEditDocument* doc = Open(path);
    ASSERT_NE(nullptr, doc);
    // The editor has a selection of its own, so a copy from the editor would give its text and not
    // "first".
    doc->GetEditor()->SelectAll();
    text->SetFocus();
    text->SetSelection(0, 5);
    EXPECT_TRUE(WaitFor([text] { return wxWindow::FindFocus() == text; }));
    wxUIActionSimulator keyboard;
    // Ctrl+C with the plate focused. The clipboard must get the plate's selection.
    keyboard.Char('c', wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor([] { return ClipboardText() == "first"; })) << ClipboardText();
}

TEST_F(CompileTest, ThePlateFollowsTheEndOnlyWhileItShowsTheEnd)
{
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    OrvikCompilePlate* plate = m_frame->GetCompilePlate();
    OrvikCompileText* text = plate->GetTextCtrl();
    // Appends the numbered lines as one piece of output, then lets the plate handle it.
    auto append_lines = [plate](int from, int count) {
        wxString lines;
        for (int i = from; i < from + count; ++i)
            lines += wxString::Format("output line %d\n", i);
        plate->AppendText(lines);
        PumpEvents(20);
    };
    auto shows_end = [text] {
        // True when the last line is on screen. GetLineCount counts the empty line after the final
        // newline too.
        return text->GetFirstVisibleLine() + text->LinesOnScreen() >= text->GetLineCount();
    };
    // 300 lines scroll the plate, and it shows their end.
    append_lines(0, 300);
    EXPECT_TRUE(shows_end());
    EXPECT_GT(text->GetFirstVisibleLine(), 0);

    // Ctrl+Home: the reader goes to the top and stays there as output comes.
    text->SetFocus();
    ASSERT_TRUE(WaitFor([text] { return wxWindow::FindFocus() == text; }));
    wxUIActionSimulator keys;
    keys.Char(WXK_HOME, wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor([text] { return text->GetFirstVisibleLine() == 0; }));
    text->SetSelection(7, 13);
    append_lines(300, 300);
    // The reader is still at the top after 300 more lines.
    EXPECT_EQ(0, text->GetFirstVisibleLine());
    // Nor does the output take the selection away.
    EXPECT_EQ("line 0", text->GetSelectedText());

    // Back at the end, it follows again.
    keys.Char(WXK_END, wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor(shows_end));
    append_lines(600, 300);
    EXPECT_TRUE(shows_end());
    // The next to last line, because the last one is the empty line after the final newline.
    EXPECT_EQ("output line 899", text->GetLineText(text->GetLineCount() - 2));
}

TEST_F(CompileTest, ALongLineWithoutLineEndsShowsInDisplayLines)
{
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    OrvikCompilePlate* plate = m_frame->GetCompilePlate();
    OrvikCompileText* text = plate->GetTextCtrl();
    // The number of characters after which the plate breaks a long line.
    const std::size_t width = OrvikCompileText::kDisplayLineChars;
    // In pieces that do not fall on the display lines' ends.
    const wxString line(wxUniChar(0xE4), width * 2 + 100);
    // The pieces end at width − 10 and at 2 × width + 40, not on a break. The plate must still
    // break every width characters.
    plate->AppendText("start\n" + line.Left(width - 10));
    plate->AppendText(line.Mid(width - 10, width + 50));
    plate->AppendText(line.Mid(2 * width + 40) + "\nafter\n");
    // Six lines: "start", two full display lines, the 100 remaining characters, "after", and the
    // empty line after the last newline.
    ASSERT_EQ(6, text->GetLineCount());
    EXPECT_EQ("start", text->GetLineText(0));
    EXPECT_EQ(line.Left(width), text->GetLineText(1));
    EXPECT_EQ(line.Mid(width, width), text->GetLineText(2));
    EXPECT_EQ(line.Mid(2 * width), text->GetLineText(3));
    EXPECT_EQ("after", text->GetLineText(4));
}

TEST_F(CompileTest, FindWithThePlateFocusedSearchesTheOutput)
{
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    const std::string path = TestFolder() + "/a.nsi";
    ASSERT_TRUE(WriteFileBytes(path, "Name needle\n"));
    OrvikTextEditDocument* doc = Open(path);
    ASSERT_NE(nullptr, doc);
    OrvikCompileText* text = m_frame->GetCompilePlate()->GetTextCtrl();
    // "needle" is both in the open editor and in the plate. The focus decides which one is
    // searched.
    m_frame->GetCompilePlate()->AppendText("first\nthe needle in the output\nlast needle\n");
    text->SetFocus();
    ASSERT_TRUE(WaitFor([text] { return wxWindow::FindFocus() == text; }));

    ASSERT_NO_FATAL_FAILURE(FindWithKeys("needle"));
    EXPECT_TRUE(WaitFor([text] { return text->GetSelectedText() == "needle"; }));
    EXPECT_EQ(text->GetLineEndPosition(0) + 5, text->GetSelectionStart());
    // The script's own text was not searched.
    EXPECT_EQ("", doc->GetEditor()->GetSelectedText());
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
    // Escape closes the dialog. The test waits for the frame to be active again before giving the
    // plate the focus.
    ASSERT_TRUE(WaitFor([&] { return ShownFindDialog() == nullptr && m_frame->IsActive(); }));

    // Find Next (F3) from the plate goes on in the output.
    text->SetFocus();
    ASSERT_TRUE(WaitFor([text] { return wxWindow::FindFocus() == text; }));
    keys.Char(WXK_F3);
    EXPECT_TRUE(WaitFor([text] { return text->GetCurrentLine() == 2; }));
    EXPECT_EQ("needle", text->GetSelectedText());
    EXPECT_EQ("", doc->GetEditor()->GetSelectedText());
}

TEST_F(CompileTest, CopyingALargeOutputGivesItsTextToAnotherClient)
{
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    OrvikCompilePlate* plate = m_frame->GetCompilePlate();
    OrvikCompileText* text = plate->GetTextCtrl();
    std::string output;
    // Over 3 MiB of lines with non-ASCII characters, backslashes and quotes.
    for (int i = 0; output.size() < 3 * 1024 * 1024; ++i) {
        output += "File: \"C:\\build\\d\xc3\xa9j\xc3\xa0\\module_" + std::to_string(i) + ".dll\"\n";
        // A line too long to show whole comes back whole.
        if (i == 1000) {
            // A line of 3 × width + 17 characters that alternate "x" and "ä". The plate shows it
            // as four display lines.
            for (std::size_t n = 0; n < 3 * OrvikCompileText::kDisplayLineChars + 17; ++n)
                output += n % 2 ? "\xc3\xa4" : "x";
            output += '\n';
        }
    }
    plate->AppendText(FromUtf8(output));
    // More lines than the text has newlines, so the long line really was broken for display.
    ASSERT_GT(text->GetLineCount(), std::count(output.begin(), output.end(), '\n') + 1);
    text->SetFocus();
    ASSERT_TRUE(WaitFor([text] { return wxWindow::FindFocus() == text; }));
    wxUIActionSimulator keys;
    keys.Char('a', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor([text] { return text->GetSelectionEnd() == text->GetLength(); }));
    // The clipboard's counter before the copy. A change shows the program took ownership of the
    // clipboard.
    const unsigned long generation = ClipboardGeneration();
    keys.Char('c', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor([generation] { return ClipboardGeneration() != generation; }));
    // Read back as another client reads it, while the program serves it:
    // the copy, and the selection a middle click pastes.
    for (const char* selection : {"clipboard", "primary"}) {
        SCOPED_TRACE(selection);
        const std::string pasted = TestFolder() + "/pasted.txt";
        // xclip runs on another thread while the main thread pumps events in WaitFor. The program
        // answers the X selection request from its own event loop, so a blocking call on this
        // thread would never get an answer.
        auto paste = std::async(std::launch::async, [&] {
            // sh gets the output file as $0 and the selection name as $1.
            return RunCapturingOutput(
                {"/bin/sh", "-c", "exec xclip -o -selection \"$1\" > \"$0\"", pasted, selection},
                60000);
        });
        ASSERT_TRUE(WaitFor(
            [&] { return paste.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            60000));
        ASSERT_TRUE(paste.get().has_value());
        // Byte-equal to the UTF-8 source: the long line comes back whole, without the display
        // breaks.
        EXPECT_TRUE(ReadFileBytes(pasted) == output);
    }
}

TEST_F(CompileTest, GotoErrorOpensAnIncludedFileAtItsLine)
{
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    const std::string folder = TestFolder() + "/proj";
    // An include in a subfolder with a blank in its name. Its second line holds the error.
    ASSERT_TRUE(WriteFileBytes(folder + "/Sub Dir/Inc.nsh", "; header\nBogusCommand\n"));
    ASSERT_TRUE(WriteFileBytes(folder + "/main.nsi",
                               "OutFile \"x.exe\"\n!include \"Sub Dir/Inc.nsh\"\nSection\n"
                               "SectionEnd\n"));
    ASSERT_NE(nullptr, Open(folder + "/main.nsi"));
    Command(ID_COMPILE);
    ASSERT_TRUE(WaitCompiled());

    OrvikCompileText* text = m_frame->GetCompilePlate()->GetTextCtrl();
    wxString command;
    for (long line = 0; line < text->GetNumberOfLines(); ++line) {
        // The line where makensis names the included file and the line it failed on.
        if (text->GetLineText(line).StartsWith("!include: error"))
            command = text->GotoErrorCommandForLine(line);
    }
    // The line number and the file as the compiler printed them, relative to the script's folder.
    EXPECT_EQ("COMPILEPLATE|2|Sub Dir/Inc.nsh", command);
    // The command is queued as a menu event carrying the string, the way the plate's double click
    // hands it on.
    auto* go = new wxCommandEvent(wxEVT_MENU, ID_GOTO_ERROR);
    go->SetString(command);
    wxQueueEvent(m_frame, go);
    const wxString include = FromUtf8(folder + "/Sub Dir/Inc.nsh");
    OrvikTextEditDocument* opened = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (wxDocument* doc : GetDocManager()->GetDocumentsVector()) {
            if (doc->GetFilename() == include)
                opened = wxDynamicCast(doc, OrvikTextEditDocument);
        }
        return opened && opened->GetEditor()->GetCurrentLine() == 1;
    }));
    // Two documents: the script and the opened include.
    EXPECT_EQ(2u, GetDocManager()->GetDocumentsVector().size());

    // Once open, the same command only moves the caret.
    opened->GetEditor()->GotoLine(0);
    auto* again = new wxCommandEvent(wxEVT_MENU, ID_GOTO_ERROR);
    again->SetString(command);
    wxQueueEvent(m_frame, again);
    EXPECT_TRUE(WaitFor([&] { return opened->GetEditor()->GetCurrentLine() == 1; }));
    // Still two documents: the open include was reused, not opened again.
    EXPECT_EQ(2u, GetDocManager()->GetDocumentsVector().size());
}

// main.nsi in "build 10:30/" goes into sub/ with "!cd" and includes
// "bad.nsh" from there, while an unrelated bad.nsh lies beside it.
TEST_F(CompileTest, TheErrorJumpGoesWhereTheCompilerReadTheLineInBothModes)
{
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    // The folder name holds a colon, the character that separates file and line in "(bad.nsh:2)".
    const std::string folder = TestFolder() + "/build 10:30";
    const std::string unrelated = "; not\n; this\n; one\n";
    ASSERT_TRUE(WriteFileBytes(folder + "/main.nsi",
                               "OutFile \"i.exe\"\n!cd sub\n"
                               "!include \"bad.nsh\"\nSection\nSectionEnd\n"));
    // A decoy with the same file name beside main.nsi. The compiler never reads it, and it must
    // never be opened.
    ASSERT_TRUE(WriteFileBytes(folder + "/bad.nsh", unrelated));
    ASSERT_TRUE(
        WriteFileBytes(folder + "/sub/bad.nsh", "; first\n!warning \"look here\"\nBogusCommand\n"));
    OrvikTextEditDocument* main = Open(folder + "/main.nsi");
    ASSERT_NE(nullptr, main);
    for (const long stdin_mode : {1L, 0L}) {
        SCOPED_TRACE(stdin_mode);
        m_config->Write(kPrefCompileStdOut, stdin_mode);
        main->GetEditor()->SetFocus();
        Command(ID_COMPILE);
        ASSERT_TRUE(WaitCompiled());
        ExpectJump("!include: error in script: \"bad.nsh\" on line 3", folder + "/sub/bad.nsh", 2);
        if (stdin_mode) {
            // What the user types next lands in the file the error is in.
            OrvikTextEditDocument* bad = OpenDocument(folder + "/sub/bad.nsh");
            ASSERT_NE(nullptr, bad);
            ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == bad->GetEditor(); }));
            wxUIActionSimulator keys;
            keys.Text("Z");
            EXPECT_TRUE(
                WaitFor([&] { return bad->GetEditor()->GetLineText(2).StartsWith("ZBogus"); }));
        }
        ExpectJump("warning: !warning: look here (bad.nsh:2)", folder + "/sub/bad.nsh", 1);
        // The script's own line, named by its full path in file mode.
        ExpectJump("Error in script", folder + "/main.nsi", 2);
        EXPECT_EQ(nullptr, OpenDocument(folder + "/bad.nsh"));
    }
    // Nothing that the jumps or typing did changed main.nsi.
    EXPECT_FALSE(main->IsModified());
}

// "!addincludedir" and a nested "!makensis" after "!cd": each names its file
// relative to where the compiler was.
TEST_F(CompileTest, TheErrorJumpFindsIncludeFoldersAndNestedCompiles)
{
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    const std::string folder = TestFolder() + "/nest";
    // "!addincludedir incs" makes the compiler look for w.nsh in incs. "!cd sub" makes the nested
    // "!makensis" build sub/nested.nsi.
    ASSERT_TRUE(WriteFileBytes(folder + "/main.nsi",
                               "OutFile \"i.exe\"\n!addincludedir incs\n!include \"w.nsh\"\n"
                               "!cd sub\n!makensis \"-V2 nested.nsi\"\nSection\nSectionEnd\n"));
    ASSERT_TRUE(WriteFileBytes(folder + "/incs/w.nsh", "!warning \"from incs\"\n"));
    // A decoy nested.nsi in the top folder, which the jump must not open.
    ASSERT_TRUE(WriteFileBytes(folder + "/nested.nsi", "; unrelated\n; file\n"));
    ASSERT_TRUE(WriteFileBytes(folder + "/sub/nested.nsi",
                               "OutFile \"n.exe\"\n!warning \"nested\"\nSection\nSectionEnd\n"));
    ASSERT_NE(nullptr, Open(folder + "/main.nsi"));
    m_config->Write(kPrefCompileStdOut, 0L);
    Command(ID_COMPILE);
    ASSERT_TRUE(WaitCompiled());
    // Found in incs, although the script names only "w.nsh".
    ExpectJump("warning: !warning: from incs", folder + "/incs/w.nsh", 0);
    ExpectJump("warning: !warning: nested", folder + "/sub/nested.nsi", 1);
    EXPECT_EQ(nullptr, OpenDocument(folder + "/nested.nsi"));
}

TEST_F(CompileTest, AnErrorInAFileNoFolderHoldsIsSaidNotJumpedTo)
{
    OrvikTextEditDocument* doc =
        StartWithFakeCompiler("echo 'Invalid command: \"Bogus\"'\n"
                              "echo '!include: error in script: \"gone.nsh\" on line 3'\nexit 1\n");
    ASSERT_NE(nullptr, doc);
    Command(ID_COMPILE);
    ASSERT_TRUE(WaitCompiled());
    const long line = PlateLineStartingWith("!include: error");
    ASSERT_GE(line, 0);
    wxString message;
    // The message box may open after the click returns, so the click waits up to 5 s for
    // wxTEST_DIALOG to see it.
    auto double_click = [&] {
        DoubleClickPlateLine(line);
        WaitFor([&] { return !message.empty(); }, 5000);
    };
    wxTEST_DIALOG(double_click(), ExpectMessage(&message));
    // The file was not found, so the program says so instead of opening anything.
    EXPECT_TRUE(message.Contains("\"gone.nsh\" was not found")) << message;
    PumpEvents(100);
    // The caret stays where it was, and no new document was opened.
    EXPECT_EQ(0, doc->GetEditor()->GetCurrentLine());
    EXPECT_EQ(1u, GetDocManager()->GetDocumentsVector().size());
}

// makensis ends a line at LF CR as at CR LF; the editor sees two line ends
// there. main.nsi ends its lines with LF CR, and inc.nsh, not yet open,
// mixes LF CR, CR and CR LF.
TEST_F(CompileTest, TheErrorJumpCountsLinesAsTheCompilerDoesWhateverTheirEnds)
{
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    const std::string folder = TestFolder() + "/line ends";
    // Every line end is LF CR. The editor sees LF and CR as two breaks, so the lines the compiler
    // numbers 2, 3 and 4 have empty lines between them in the editor.
    ASSERT_TRUE(WriteFileBytes(folder + "/main.nsi",
                               "OutFile \"i.exe\"\n\r!warning \"main warn\"\n\r"
                               "!include \"inc.nsh\"\n\rSection\n\rSectionEnd\n\r"));
    ASSERT_TRUE(WriteFileBytes(folder + "/inc.nsh", "; inc\n\r; two\r!warning \"inc warn\"\n\r\r"
                                                    "!ifndef OK\rBogusInc here\n\r!endif\r\n"));
    OrvikTextEditDocument* main = Open(folder + "/main.nsi");
    ASSERT_NE(nullptr, main);
    for (const bool stdin_mode : {true, false}) {
        SCOPED_TRACE(stdin_mode);
        ASSERT_TRUE(CompileIn(main, stdin_mode));
        ASSERT_TRUE(Output().Contains("(inc.nsh:3)")) << Output();
        // The caret's text is checked, not its line number, because the editor numbers lines
        // differently from the compiler.
        ExpectJumpToText("warning: !warning: main warn", folder + "/main.nsi",
                         "!warning \"main warn\"");
        ExpectJumpToText("Error in script", folder + "/main.nsi", "!include \"inc.nsh\"");
        // Opened by the jump, then gone to again once open.
        ExpectJumpToText("warning: !warning: inc warn", folder + "/inc.nsh",
                         "!warning \"inc warn\"");
        ExpectJumpToText("!include: error in script", folder + "/inc.nsh", "BogusInc here");
        // Back to the script, which the next compile takes.
        ExpectJumpToText("warning: !warning: main warn", folder + "/main.nsi",
                         "!warning \"main warn\"");
    }
    // Built without the error: the warnings are listed again at the end.
    m_config->Write(kPrefNsisArgs, "-DOK");
    ASSERT_TRUE(CompileIn(main, false));
    ASSERT_TRUE(Output().Contains("2 warnings:")) << Output();
    // The lines of that closing list start with two blanks. They also lead to where each warning
    // is.
    ExpectJumpToText("  !warning: inc warn", folder + "/inc.nsh", "!warning \"inc warn\"");
    ExpectJumpToText("  !warning: main warn", folder + "/main.nsi", "!warning \"main warn\"");
}

// Typing after the error jump lands in the editor it went to, whether the
// file was open already or the jump opened it, and whether its window was
// the active one.
TEST_F(CompileTest, TheErrorJumpLeavesTheKeysInTheEditorItWentTo)
{
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    const std::string folder = TestFolder() + "/keys";
    ASSERT_TRUE(WriteFileBytes(folder + "/inc.nsh", "; inc\n!warning \"inc warn\"\n"));
    // main.nsi includes inc.nsh, and its own fourth line holds the error.
    ASSERT_TRUE(WriteFileBytes(folder + "/main.nsi", "OutFile \"i.exe\"\n!include \"inc.nsh\"\n"
                                                     "Section\nBogusMain\nSectionEnd\n"));
    // Both files open before the compile. main.nsi is opened last, so its window is the active
    // one.
    OrvikTextEditDocument* inc = Open(folder + "/inc.nsh");
    OrvikTextEditDocument* main = Open(folder + "/main.nsi");
    ASSERT_NE(nullptr, inc);
    ASSERT_NE(nullptr, main);
    Command(ID_COMPILE);
    ASSERT_TRUE(WaitCompiled());
    struct Case {
        const char* plate_line;
        OrvikTextEditDocument* doc;
        int line;
    };
    // Each case gives the plate line, the document the jump must reach and its caret line counted
    // from 0. The inc case is repeated after main has been made active.
    const Case cases[] = {
        {"warning: !warning: inc warn", inc, 1}, // open, not the active window
        {"Error in script", main, 3},            // open and active
        {"warning: !warning: inc warn", inc, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plate_line);
        // The plate has the keys before the double click.
        m_frame->GetCompilePlate()->GetTextCtrl()->SetFocus();
        PumpEvents(50);
        OrvikTextEditCtrl* editor = c.doc->GetEditor();
        // The editor's bytes before the typing, to check that Backspace restored them.
        const std::string before = editor->GetTextBytes();
        const long plate_line = PlateLineStartingWith(c.plate_line);
        ASSERT_GE(plate_line, 0) << Output();
        DoubleClickPlateLine(plate_line);
        ASSERT_TRUE(WaitFor([&] { return editor->GetCurrentLine() == c.line; }));
        PumpEvents(200);
        // The window the program routes its keys by (F1, Find, Ctrl+Tab).
        EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == editor; }))
            << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetName() : "none");
        wxUIActionSimulator keys;
        // Typed where the jump left the caret, at the start of the line.
        keys.Text("Z");
        EXPECT_TRUE(WaitFor([&] { return editor->GetLineText(c.line).StartsWith("Z"); }))
            << "focus: " << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetName() : "none");
        // Taken back, so the next compile reads the file as it was.
        keys.Char(WXK_BACK);
        EXPECT_TRUE(WaitFor([&] { return editor->GetTextBytes() == before; }));
    }
}

// makensis names a line inside a macro by the macro: an error there is
// followed by the line that inserted the macro, a warning by nothing more.
TEST_F(CompileTest, TheErrorJumpInsideAMacroGoesWhereTheOutputSays)
{
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    const std::string folder = TestFolder() + "/macros";
    // A macro in the script itself, holding a warning and an error, inserted once in the Section.
    ASSERT_TRUE(WriteFileBytes(folder + "/local.nsi",
                               "OutFile \"m.exe\"\n!macro Local A\n  DetailPrint \"${A}\"\n"
                               "  !warning \"warn in local macro\"\n  BogusLocal\n!macroend\n"
                               "Section\n  !insertmacro Local 1\nSectionEnd\n"));
    // Outer inserts Inner, which holds an error. The macros live in macros.nsh, and mid.nsh
    // inserts Outer.
    ASSERT_TRUE(WriteFileBytes(folder + "/macros.nsh",
                               "!macro Inner\n  BogusInner\n!macroend\n"
                               "!macro Outer\n  DetailPrint a\n  !insertmacro Inner\n!macroend\n"));
    ASSERT_TRUE(WriteFileBytes(folder + "/mid.nsh", "; mid\n!insertmacro Outer\n"));
    ASSERT_TRUE(WriteFileBytes(folder + "/nested.nsi",
                               "OutFile \"m.exe\"\n!include \"macros.nsh\"\nSection\n"
                               "!include \"mid.nsh\"\nSectionEnd\n"));
    for (const bool stdin_mode : {true, false}) {
        SCOPED_TRACE(stdin_mode);
        OrvikTextEditDocument* local = Open(folder + "/local.nsi");
        ASSERT_NE(nullptr, local);
        ASSERT_TRUE(CompileIn(local, stdin_mode));
        // The error inside the macro leads to the line that inserted it, "!insertmacro Local 1".
        ExpectJumpToText("Error in macro Local on macroline 3", folder + "/local.nsi",
                         "  !insertmacro Local 1");
        local->GetEditor()->GotoLine(0);
        const long warning = PlateLineStartingWith("warning: !warning: warn in local macro");
        ASSERT_GE(warning, 0) << Output();
        wxString message;
        auto double_click = [&] {
            DoubleClickPlateLine(warning);
            WaitFor([&] { return !message.empty(); }, 5000);
        };
        wxTEST_DIALOG(double_click(), ExpectMessage(&message));
        // For a warning inside a macro the program says where it is, as a line inside the macro,
        // instead of jumping.
        EXPECT_TRUE(message.Contains("line 2 within the macro \"Local\"")) << message;
        // A warning line inside a macro is explained, not reported as a missing file.
        EXPECT_FALSE(message.Contains("not found")) << message;
        PumpEvents(100);
        EXPECT_EQ(0, local->GetEditor()->GetCurrentLine());

        // Nested macros inserted in an included file.
        OrvikTextEditDocument* nested = Open(folder + "/nested.nsi");
        ASSERT_NE(nullptr, nested);
        ASSERT_TRUE(CompileIn(nested, stdin_mode));
        ASSERT_TRUE(Output().Contains("Error in macro Outer on macroline 2")) << Output();
        // Both macro errors lead to the "!insertmacro Outer" in mid.nsh, where the macros were
        // inserted, not to where they are defined.
        ExpectJumpToText("Error in macro Inner", folder + "/mid.nsh", "!insertmacro Outer");
        ExpectJumpToText("Error in macro Outer", folder + "/mid.nsh", "!insertmacro Outer");
        // macros.nsh, where the macros are defined, is never opened.
        EXPECT_EQ(nullptr, OpenDocument(folder + "/macros.nsh"));
        // All flags are cleared so that closing asks nothing. The next round then opens every file
        // afresh.
        for (wxDocument* doc : GetDocManager()->GetDocumentsVector())
            doc->Modify(false);
        GetDocManager()->CloseDocuments(true);
        PumpEvents(100);
    }
}

// makensis runs a tool that prints a line longer than the plate's display
// lines: "needle" runs across the first break, and the line ends in a place.
TEST_F(CompileTest, ALongLineIsFoundAndFollowedAsPrinted)
{
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    const std::string folder = TestFolder() + "/long";
    const std::size_t width = OrvikCompileText::kDisplayLineChars;
    // printf's "%0Nd" with 0 prints N zeros. N = width − 6, so "needle" starts 5 characters before
    // the first break.
    const std::string zeros = std::to_string(width - 6);
    ASSERT_TRUE(
        WriteFileBytes(folder + "/a.nsi", "OutFile \"x.exe\"\n!system 'printf \"%0" + zeros +
                                              "d\" 0; echo \" needle, a warning (inc.nsh:2)\"'\n"
                                              "Section\nSectionEnd\n"));
    ASSERT_TRUE(WriteFileBytes(folder + "/inc.nsh", "; one\n; two\n"));
    ASSERT_NE(nullptr, Open(folder + "/a.nsi"));
    m_config->Write(kPrefCompileStdOut, 0L);
    Command(ID_COMPILE);
    ASSERT_TRUE(WaitCompiled());
    // The printed line: width − 6 zeros, then " needle, a warning (inc.nsh:2)".
    const wxString printed = wxString(wxUniChar('0'), width - 6) + " needle, a warning (inc.nsh:2)";
    ASSERT_TRUE(Output().Contains(printed + "\n")) << Output().Left(200);
    OrvikCompileText* text = m_frame->GetCompilePlate()->GetTextCtrl();
    const long first = PlateLineStartingWith("0000");
    ASSERT_GE(first, 0);
    // The first display line holds exactly the first width characters of the printed line.
    EXPECT_EQ(printed.Left(width), text->GetLineText(first));

    // The plate's search, as Find runs it, both ways; then Copy of the hit
    // with real keys.
    const int start = static_cast<int>(text->XYToPosition(static_cast<long>(width) - 5, first));
    text->SetSelection(text->GetLength(), text->GetLength());
    // Searching backward from the end, with no flags, ignores case: "NEEDLE" finds the same place.
    EXPECT_EQ(start, text->SearchOutput(false, 0, "NEEDLE"));
    text->SetSelection(0, 0);
    // Searching forward with match case and whole word finds the word across the display break.
    EXPECT_EQ(start,
              text->SearchOutput(true, wxSTC_FIND_MATCHCASE | wxSTC_FIND_WHOLEWORD, "needle"));
    EXPECT_EQ(start + 7, text->GetSelectionEnd()); // "needl", the break, "e"
    text->SetFocus();
    ASSERT_TRUE(WaitFor([text] { return wxWindow::FindFocus() == text; }));
    wxUIActionSimulator keys;
    keys.Char('c', wxMOD_CONTROL);
    // The copy leaves out the display break: the clipboard holds "needle".
    EXPECT_TRUE(WaitFor([] { return ClipboardText() == "needle"; })) << ClipboardText();

    // The Find dialog, opened with Ctrl+F on the plate and the word typed,
    // selects the hit across the break.
    text->SetSelection(0, 0);
    ASSERT_NO_FATAL_FAILURE(FindWithKeys("needle"));
    EXPECT_TRUE(WaitFor([&] {
        return text->GetSelectionStart() == start && text->GetSelectionEnd() == start + 7;
    })) << text->GetSelectionStart()
        << " " << text->GetSelectionEnd();
    keys.Char(WXK_ESCAPE);
    ASSERT_TRUE(WaitFor([&] { return ShownFindDialog() == nullptr && m_frame->IsActive(); }));
    text->SetFocus();
    ASSERT_TRUE(WaitFor([text] { return wxWindow::FindFocus() == text; }));
    const unsigned long generation = ClipboardGeneration();
    keys.Char('c', wxMOD_CONTROL);
    // A changed counter shows this Ctrl+C copied, not an earlier one.
    ASSERT_TRUE(WaitFor([generation] { return ClipboardGeneration() != generation; }));
    EXPECT_EQ("needle", ClipboardText());

    // The place at the line's end is taken from its first display line.
    ExpectJump("0000", folder + "/inc.nsh", 1);
}

TEST_F(CompileTest, RunArgumentsAndTheUpdateTool)
{
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    m_config->Write(kPrefRunArgs, "/S");
    wxString shown;
    // Cancel leaves the stored run arguments as they were. The dialog offered its title and the
    // value "/S".
    wxTEST_DIALOG(Command(ID_RUN_ARGUMENTS), AnswerTextEntry("/NCRC", wxID_CANCEL, &shown));
    EXPECT_EQ("Orvik Lum|/S", shown);
    EXPECT_EQ("/S", m_config->Read(kPrefRunArgs));
    // OK stores what was typed.
    wxTEST_DIALOG(Command(ID_RUN_ARGUMENTS), AnswerTextEntry("/NCRC /D=x", wxID_OK, &shown));
    EXPECT_EQ("/NCRC /D=x", m_config->Read(kPrefRunArgs));

    wxString message;
    wxTEST_DIALOG(Command(ID_NSIS_UPDATE), ExpectMessage(&message));
    // The update command reports that it cannot find its tool.
    EXPECT_EQ("Unable to locate NSISUpdate.exe.", message);
}

void CompileTest::CompileEveryExample(bool stdin_mode)
{
    // The examples from the nsis-doc package. The test is skipped when they are absent.
    const std::filesystem::path examples = "/usr/share/doc/nsis/Examples";
    if (!std::filesystem::is_directory(examples))
        GTEST_SKIP() << "the nsis-doc examples are not installed";
    const std::filesystem::path copy = TestFolder() + "/Examples";
    // Copied into the test folder, so that the builds write their installers there.
    std::filesystem::copy(examples, copy, std::filesystem::copy_options::recursive);
    // As a shell leaves it for the program: naming something other than the
    // compiler, which takes its own path from it for !makensis.
    EnvGuard underscore("_", "/bin/false");
    ASSERT_NE(nullptr, StartWithCompiler(MakensisOnPath()));
    m_config->Write(kPrefCompileStdOut, stdin_mode ? 1L : 0L);

    std::vector<std::filesystem::path> scripts;
    // Every ".nsi" file under the copy, sorted, so the builds run in the same order each time.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(copy)) {
        if (entry.path().extension() == ".nsi")
            scripts.push_back(entry.path());
    }
    std::sort(scripts.begin(), scripts.end());
    int built = 0;
    std::vector<std::string> names;
    for (const std::filesystem::path& script : scripts) {
        SCOPED_TRACE(script.string());
        // makensis from the command line, with its own path in "_" as a
        // shell gives it.
        OrvikCaptureOptions options;
        // The reference build runs where the script is, with its bare file name and a 120-second
        // limit. Error output is captured together with standard output.
        options.working_folder = script.parent_path().string();
        options.with_errors = true;
        const auto plain =
            RunCapturingOutput({Makensis(), script.filename().string()}, 120000, options);
        ASSERT_TRUE(plain.has_value());
        // Scripts that plain makensis cannot build here are left out and not counted.
        if (plain->exit_code != 0)
            continue;
        const wxString folder = FromUtf8(script.parent_path().string());
        // The status and installer path the program would take from the plain run's output. These
        // are what its own compile must match.
        const OrvikCompileResult expected =
            ParseCompileResult(FromUtf8(plain->output), 0, {folder}, 0);
        ASSERT_FALSE(expected.installer_path.empty());
        // Removed, so the file found after the program's compile is one it built.
        wxRemoveFile(expected.installer_path);

        OrvikTextEditDocument* doc = Open(script.string());
        ASSERT_NE(nullptr, doc);
        Command(ID_COMPILE);
        ASSERT_TRUE(WaitCompiled(120000));
        // The same status text as the reference run gives. The output is shown when it differs.
        EXPECT_EQ(expected.status, Status()) << Output();
        EXPECT_TRUE(wxFileName::FileExists(expected.installer_path));
        ++built;
        names.push_back(script.filename().string());
        GetDocManager()->CloseDocument(doc, true);
        PumpEvents(20);
    }
    // At least 45 examples built through the program.
    EXPECT_GE(built, 45);
    // The two that build an application with !makensis first.
    for (const char* name : {"install-per-user.nsi", "install-shared.nsi"})
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), name)) << name;
}

TEST_F(CompileTest, EveryExampleBuildsInStandardInputMode)
{
    // The examples through standard input.
    CompileEveryExample(true);
}

TEST_F(CompileTest, EveryExampleBuildsInFileMode)
{
    // The examples compiled from their saved files.
    CompileEveryExample(false);
}

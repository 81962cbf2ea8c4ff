// Script documents through the real document manager: the bytes of a file
// survive open and save, failures keep the old file and the changes, a file
// is open only once, and new documents get their names.
#include "app/app.h"
#include "app/file_notebook.h"
#include "app/frame.h"
#include "compiler/compile_plate.h"
#include "editor/child_frame.h"
#include "editor/doc_manager.h"
#include "editor/script_file.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_document.h"
#include "editor/text_edit_view.h"
#include "platform/atomic_file.h"

#include "support/program_test.h"
#include "support/root_guard.h"
#include "support/test_env.h"

#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using orvik_test::PumpEvents;
using orvik_test::ReadFileBytes;
using orvik_test::TestFolder;
using orvik_test::WaitFor;
using orvik_test::WriteFileBytes;

using orvik_test::ExpectMessage;

// Answers the Save As file selector with a path. GTK's chooser has the path
// only once it has loaded the folder; until then it reports "".
class ChooseSavePath : public wxExpectModalBase<wxFileDialog, ChooseSavePath> {
public:
    // The path arrives as UTF-8 and is turned into a wxString once, so each time the dialog is
    // shown it gets the same path with its non-ASCII bytes intact.
    explicit ChooseSavePath(const std::string& path) : m_path(wxString::FromUTF8(path)) {}

protected:
    // Called by the modal-dialog test hook in place of showing the selector. The value it returns
    // becomes the dialog's result, so wxID_OK makes the save go ahead with the path set here, as
    // if the user had typed it and pressed Save.
    int OnInvoked(wxFileDialog* dialog) const override
    {
        dialog->SetPath(m_path);
        WaitFor([dialog] { return !dialog->GetPath().empty(); });
        return wxID_OK;
    }

private:
    // The path handed to every dialog this expectation answers.
    wxString m_path;
};

// Normal writing again however the test ends.
struct FailingWrites {
    // The count is passed straight to the atomic writer's test switch, and the destructor's -1
    // switches it off again. The object's scope therefore bounds exactly which saves fail. The
    // tests use 4, so the failure comes part way through writing even a short script.
    explicit FailingWrites(long long after_bytes) { SetAtomicWriteFailureForTests(after_bytes); }
    ~FailingWrites() { SetAtomicWriteFailureForTests(-1); }
};

// A file in UTF-16 with its mark, from UTF-8 text.
std::string Utf16Le(const std::string& utf8)
{
    // EXPECT_TRUE records a failed encoding but does not stop here, so the caller still gets
    // whatever bytes were produced.
    std::string bytes;
    EXPECT_TRUE(EncodeScriptText(utf8, OrvikScriptEncoding::Utf16LeBom, &bytes));
    return bytes;
}

// Same as Utf16Le but with the big-endian mark and byte order, so both UTF-16 forms go through the
// same round-trip checks.
std::string Utf16Be(const std::string& utf8)
{
    std::string bytes;
    EXPECT_TRUE(EncodeScriptText(utf8, OrvikScriptEncoding::Utf16BeBom, &bytes));
    return bytes;
}

// Builds a file that holds every byte value once, in order, framed by CRLF lines, and ends with a
// lone 0x80 after "Name ". A lone 0x80 cannot start a UTF-8 sequence, so the text cannot be read
// as UTF-8. The length is 15 + 256 + 10 = 281 bytes.
std::string AllByteValues()
{
    std::string bytes = "; every byte:\r\n";
    // The run includes NUL, a lone LF (byte 10 comes after 9) and a lone CR (byte 13 is followed
    // by 14). These appear besides the CRLF pairs, so the file's line ends are mixed.
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes + "\r\nName \x80\r\n";
}

// Each test gets a running program from Start(). The dialog guard is registered before the program
// starts and unregistered only after it is torn down, so the guard covers any dialog raised during
// start-up or shutdown as well as during the test.
class ScriptDocumentTest : public orvik_test::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        m_guard.Register();
        // If the program cannot start, the test stops here instead of failing later on null frames
        // and managers.
        ASSERT_NE(nullptr, Start());
    }

    void TearDown() override
    {
        // The program is torn down while the guard is still registered, so a dialog raised while
        // closing is still handled by it.
        ProgramTest::TearDown();
        m_guard.Unregister();
    }

    // Every file a test makes lives under the test folder's "work" subfolder. The name may include
    // subfolders, as in "ro/script.nsi".
    static std::string Path(const std::string& name) { return TestFolder() + "/work/" + name; }

    // Returns the path even when the write failed. The EXPECT marks the test failed, and the later
    // checks show what went wrong.
    static std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = Path(name);
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }

    // wxDOC_SILENT opens the named file without a file selector. The manager may return a document
    // that is already open instead of a new one. Pumping events lets the view and its frame and
    // tab appear. The cast yields null when opening failed or the document is not a text-edit
    // document.
    static OrvikTextEditDocument* Open(const std::string& path)
    {
        wxDocument* doc = GetDocManager()->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
        PumpEvents(30);
        return wxDynamicCast(doc, OrvikTextEditDocument);
    }

    static OrvikTextEditDocument* New()
    {
        return wxDynamicCast(NewDocument(), OrvikTextEditDocument);
    }

    // Counts every document the manager holds, including untitled ones, so a test can see that a
    // refused open or a duplicate adds none.
    static size_t DocumentCount() { return GetDocManager()->GetDocumentsVector().size(); }

    static OrvikFileNotebook* Tabs() { return GetMainFrame()->GetFileNotebook(); }

    // Clearing the modified flag first means closing raises no save question. Passing true makes
    // the manager close the document even if its own Close vetoes it. The events are then pumped
    // so the frame and tab are gone before the next case.
    static void Close(wxDocument* doc)
    {
        doc->Modify(false);
        ASSERT_TRUE(GetDocManager()->CloseDocument(doc, true));
        PumpEvents(30);
    }

    // Moves the file's modification time away from what the editor recorded.
    static void Touch(const std::string& path, int seconds_ahead)
    {
        // The access time is kept as it was; only the modification time moves.
        struct stat info {};
        ASSERT_EQ(0, ::stat(path.c_str(), &info));
        // The new time is the current seconds plus the offset, with zero nanoseconds. For example,
        // a file written at 1000.5 s becomes 1010.0 s. Callers use rising offsets (10, 20, 30) so
        // each outside write gets a time different from the one the editor recorded, however soon
        // after the last one it comes.
        const timespec times[2] = {info.st_atim, {info.st_mtim.tv_sec + seconds_ahead, 0}};
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));
    }

    // The menu's Save, as the frame receives it.
    static void SaveCommand()
    {
        // Sent to the main frame rather than calling Save on the document, so the frame's routing
        // of Save to the active document, and any checks it makes on the way, are what run.
        wxCommandEvent save(wxEVT_MENU, wxID_SAVE);
        GetMainFrame()->ProcessWindowEvent(save);
        PumpEvents(10);
    }

    // The document's editor with the keyboard focus, as after a click in it.
    static OrvikTextEditCtrl* FocusedEditor(OrvikTextEditDocument* doc)
    {
        // Focus comes through the window system later, so the helper waits for it. A miss is
        // recorded with EXPECT, but the editor is still returned so the caller can go on.
        OrvikTextEditCtrl* editor = doc->GetEditor();
        editor->SetFocus();
        EXPECT_TRUE(WaitFor([editor] { return editor->HasFocus(); }));
        return editor;
    }

    // Keys typed into the editor, as the user types them.
    static void PressKeys(OrvikTextEditDocument* doc, int key, int modifiers)
    {
        // The simulator sends real input to whichever window has focus, which is why the editor is
        // focused before the key is sent. The key is delivered later, through the event loop, so
        // callers wait for its effect.
        FocusedEditor(doc);
        wxUIActionSimulator sim;
        sim.Char(key, modifiers);
    }

    // Returns 0 when the file cannot be stat'ed. An unchanged number before and after a save shows
    // that the file was written in place, not replaced by a new file.
    static ino_t Inode(const std::string& path)
    {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    }

    // The focus event the editor sees when the user comes back to it.
    static void FocusEditor(OrvikTextEditCtrl* editor)
    {
        // Sends the focus event straight to the editor's handlers without moving real focus. The
        // on-focus disk check then runs at once, inside the call, so wxTEST_DIALOG can see its
        // question.
        wxFocusEvent focus(wxEVT_SET_FOCUS, editor->GetId());
        focus.SetEventObject(editor);
        editor->ProcessWindowEvent(focus);
    }

    // Registered and unregistered around each test's whole program lifetime in SetUp and TearDown.
    orvik_test::CancelUnexpectedDialogs m_guard;
};

// --- Bytes -------------------------------------------------------------------

TEST_F(ScriptDocumentTest, OpenAndSaveGiveBackTheSameBytes)
{
    // A marker compared by address, not by content. A case whose text is this pointer skips the
    // text check, while nullptr means the text must equal the file's bytes.
    static const char kNotChecked[] = "";
    const struct {
        const char* name;
        std::string bytes;
        const char* text; // the editor's text, when it differs from the bytes
        int eol_mode;
    } cases[] = {
        {"crlf.nsi", "Name \"x\"\r\nOutFile x.exe\r\n", nullptr, wxSTC_EOL_CRLF},
        {"lf.nsi", "Name \"x\"\nOutFile x.exe\n", nullptr, wxSTC_EOL_LF},
        {"cr.nsi", "Name x\rOutFile x.exe\r", nullptr, wxSTC_EOL_CR},
        {"no-final-line-end.nsi", "Name x\r\nOutFile x.exe", nullptr, wxSTC_EOL_CRLF},
        {"empty.nsi", "", nullptr, wxSTC_EOL_LF},
        {"cp1252.nsi",
         "Name \"Gr\xFC\xDF"
         "e \x80 \x81\x8D\x8F\x90\x9D\"\r\n",
         "Name \"Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC \xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\"\r\n",
         wxSTC_EOL_CRLF},
        {"all-bytes.nsi", AllByteValues(), kNotChecked, wxSTC_EOL_CRLF},
        {"utf8.nsi",
         "Name \"Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC\"\n",
         nullptr, wxSTC_EOL_LF},
        {"utf8-bom.nsi", "\xEF\xBB\xBFName \"\xE2\x82\xAC\"\r\nOutFile x.exe",
         "Name \"\xE2\x82\xAC\"\r\nOutFile x.exe", wxSTC_EOL_CRLF},
        {"bom-only.nsi", "\xEF\xBB\xBF", "", wxSTC_EOL_LF},
        {"utf16le.nsi",
         Utf16Le("Name \"Gr\xC3\xBC\xC3\x9F"
                 "e \xE2\x82\xAC\"\r\nOutFile x.exe\r\n"),
         "Name \"Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC\"\r\nOutFile x.exe\r\n",
         wxSTC_EOL_CRLF},
        {"utf16be.nsi", Utf16Be("Name \"\xF0\x9F\x98\x80\"\nOutFile x.exe\n"),
         "Name \"\xF0\x9F\x98\x80\"\nOutFile x.exe\n", wxSTC_EOL_LF},
    };
    // Each case writes the file, opens it unchanged, checks the line-end mode and the text the
    // editor holds, then saves and expects exactly the original bytes back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.bytes);
        OrvikTextEditDocument* doc = Open(path);
        ASSERT_NE(nullptr, doc);
        OrvikTextEditCtrl* editor = doc->GetEditor();
        ASSERT_NE(nullptr, editor);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(c.eol_mode, editor->GetEOLMode());
        // Compares pointers, so only the all-bytes case, whose text is not fixed, skips this
        // check.
        if (c.text != kNotChecked) {
            // With no separate text, the editor must hold the file's bytes as they are. That is so
            // for the UTF-8 and plain ASCII cases.
            EXPECT_EQ(c.text ? std::string(c.text) : c.bytes, editor->GetTextBytes());
        }

        // wxDocument::Save writes nothing for a document that is unchanged and already saved.
        // Without marking it modified, the byte comparison would pass without any write.
        doc->Modify(true);
        ASSERT_TRUE(doc->Save());
        EXPECT_EQ(c.bytes, ReadFileBytes(path));
        EXPECT_FALSE(doc->IsModified());
        Close(doc);
    }
}

// Each case puts the caret at the end of the first line, presses Enter, and types UTF-8 text. The
// file must keep its encoding and line end. For example, in the Windows-1252 case the typed euro
// and é become the bytes 0x80 and 0xE9, between CRLFs. A file with no line end at all gets LF.
TEST_F(ScriptDocumentTest, EditsKeepTheEncodingAndEnterInsertsTheFilesLineEnd)
{
    const struct {
        const char* name;
        std::string bytes;
        std::string added; // UTF-8, typed after Enter at the end of line 1
        std::string saved;
    } cases[] = {
        {"crlf-cp1252.nsi", "Name \xE9\r\nOutFile x\r\n", "\xE2\x82\xAC\xC3\xA9",
         "Name \xE9\r\n\x80\xE9\r\nOutFile x\r\n"},
        {"lf-utf8.nsi", "Name \xC3\xA9\nOutFile x\n", "\xE2\x82\xAC",
         "Name \xC3\xA9\n\xE2\x82\xAC\nOutFile x\n"},
        {"crlf-bom.nsi", "\xEF\xBB\xBFName x\r\n", "\xC4\x81",
         "\xEF\xBB\xBFName x\r\n\xC4\x81\r\n"},
        {"cr.nsi", "Name x\rOutFile x", "y", "Name x\ry\rOutFile x"},
        {"no-line-end.nsi", "Name x", "y", "Name x\ny"},
        {"crlf-utf16le.nsi", Utf16Le("Name \xC3\xA9\r\nOutFile x\r\n"), "\xE2\x82\xAC\xC5\x82",
         Utf16Le("Name \xC3\xA9\r\n\xE2\x82\xAC\xC5\x82\r\nOutFile x\r\n")},
        {"lf-utf16be.nsi", Utf16Be("Name x\n"), "y", Utf16Be("Name x\ny\n")},
    };
    wxUIActionSimulator sim;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.bytes);
        OrvikTextEditDocument* doc = Open(path);
        ASSERT_NE(nullptr, doc);
        OrvikTextEditCtrl* editor = FocusedEditor(doc);
        editor->GotoPos(editor->GetLineEndPosition(0));
        // A real Enter key is used, not NewLine(), so the editor's own key handling chooses the
        // line end.
        sim.Char(WXK_RETURN);
        // The simulated key arrives through the event loop, so the test waits until the caret
        // reaches the new line before typing there.
        ASSERT_TRUE(WaitFor([editor] { return editor->GetCurrentLine() == 1; }));
        // Inserts at the caret, that is into the new line Enter made, before the old second line.
        editor->AddText(wxString::FromUTF8(c.added));
        EXPECT_TRUE(doc->IsModified());
        ASSERT_TRUE(doc->Save());
        EXPECT_EQ(c.saved, ReadFileBytes(path));
        Close(doc);
    }
}

TEST_F(ScriptDocumentTest, NewDocumentsUseLfAndUtf8)
{
    // A new document has no file, so its encoding and line end come from defaults, which this test
    // checks.
    OrvikTextEditDocument* doc = New();
    ASSERT_NE(nullptr, doc);
    OrvikTextEditCtrl* editor = doc->GetEditor();
    EXPECT_EQ(wxSTC_EOL_LF, editor->GetEOLMode());
    editor->AddText(wxString::FromUTF8("Name \xE2\x82\xAC"));
    editor->NewLine();
    const std::string path = Path("new.nsi");
    // Calling OnSaveDocument with a path writes straight to it, with no Save As selector. The
    // saved bytes are UTF-8 with no mark and an LF.
    ASSERT_TRUE(doc->OnSaveDocument(wxString::FromUTF8(path)));
    EXPECT_EQ("Name \xE2\x82\xAC\n", ReadFileBytes(path));
}

TEST_F(ScriptDocumentTest, CharactersWindows1252LacksAskBeforeSavingAsUtf8)
{
    const std::string path = Write("cp1252.nsi", "Name \xE9\r\n");
    OrvikTextEditDocument* doc = Open(path);
    ASSERT_NE(nullptr, doc);
    // Adds a character that Windows-1252 cannot encode, so the file can no longer be saved in its
    // own encoding.
    doc->GetEditor()->AppendText(wxString::FromUTF8("\xC4\x81"));

    bool saved = true;
    // Answering No cancels the save: Save returns false, the document stays modified and the file
    // keeps its old bytes.
    wxTEST_DIALOG(saved = doc->Save(), ExpectMessage(wxID_NO));
    EXPECT_FALSE(saved);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ("Name \xE9\r\n", ReadFileBytes(path));

    // Answering Yes rewrites the whole file as UTF-8 with its mark. The old é becomes two bytes,
    // and the CRLF is kept.
    wxTEST_DIALOG(saved = doc->Save(), ExpectMessage(wxID_YES));
    EXPECT_TRUE(saved);
    EXPECT_EQ("\xEF\xBB\xBFName \xC3\xA9\r\n\xC4\x81", ReadFileBytes(path));
}

// --- Failures ----------------------------------------------------------------

TEST_F(ScriptDocumentTest, FailedSaveKeepsTheFileAndTheChanges)
{
    const std::string old_bytes = "Name old\r\n";
    const std::string path = Write("ro/script.nsi", old_bytes);
    OrvikTextEditDocument* doc = Open(path);
    ASSERT_NE(nullptr, doc);
    doc->GetEditor()->AppendText("; edited");
    const wxString wx_path = wxString::FromUTF8(path);

    {
        SCOPED_TRACE("read-only file");
        // The mode is set before dropping root, because root could otherwise still write the file
        // regardless of the mode.
        ASSERT_EQ(0, ::chmod(path.c_str(), 0444));
        orvik_test::OrvikRootGuard user;
        // If root's override cannot be dropped, the test stops, since the read-only case would not
        // fail.
        ASSERT_TRUE(user.Active());
        wxString message;
        wxString caption;
        bool saved = true;
        wxTEST_DIALOG(saved = doc->Save(), ExpectMessage(wxID_OK, &message, &caption));
        EXPECT_FALSE(saved);
        // The message must name the file in quotes so the user sees which one could not be
        // written.
        EXPECT_TRUE(message.Contains("\"" + wx_path + "\"")) << message;
        EXPECT_EQ("Orvik Lum", caption);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(old_bytes, ReadFileBytes(path));
    }
    // The mode is restored so that in the next case only the forced write failure stops the save.
    ASSERT_EQ(0, ::chmod(path.c_str(), 0644));

    {
        SCOPED_TRACE("disk full");
        // Writing fails part way, like a full disk, while the old file must stay whole.
        FailingWrites full(4);
        wxString message;
        bool saved = true;
        wxTEST_DIALOG(saved = doc->Save(), ExpectMessage(wxID_OK, &message));
        EXPECT_FALSE(saved);
        EXPECT_TRUE(message.Contains(wx_path)) << message;
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(old_bytes, ReadFileBytes(path));
    }
    // No temporary file is left beside it.
    EXPECT_EQ(1u, std::distance(std::filesystem::directory_iterator(Path("ro")),
                                std::filesystem::directory_iterator()));

    // With normal writes back, the same edits save, which shows that neither failure lost them.
    ASSERT_TRUE(doc->Save());
    EXPECT_EQ("Name old\r\n; edited", ReadFileBytes(path));
    EXPECT_FALSE(doc->IsModified());
}

// Where a new file cannot replace the old one (a folder the user may not
// create files in, a second hard link), Ctrl+S writes the file in place.
TEST_F(ScriptDocumentTest, LockedFoldersAndHardLinksAreWrittenInPlace)
{
    // The cases cover a folder where no new entry can be made, a file with a second name, and both
    // together. In each, the save must reuse the same file.
    const struct {
        const char* folder;
        bool lock_folder;
        bool hard_link;
    } cases[] = {{"locked", true, false}, {"linked", false, true}, {"both", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string path = Write(std::string(c.folder) + "/script.nsi", "Name old\r\n");
        const std::string second = Path(std::string(c.folder) + "/second-name.nsi");
        if (c.hard_link)
            std::filesystem::create_hard_link(path, second);
        // Recorded before the save so the check afterwards can tell a write in place from a
        // replacement.
        const ino_t inode = Inode(path);
        OrvikTextEditDocument* doc = Open(path);
        ASSERT_NE(nullptr, doc);
        OrvikTextEditCtrl* editor = doc->GetEditor();
        editor->AppendText("; new");
        // 0555 forbids creating entries in the folder, while the existing file stays writable.
        if (c.lock_folder)
            ASSERT_EQ(0, ::chmod(Path(c.folder).c_str(), 0555));
        {
            orvik_test::OrvikRootGuard user;
            ASSERT_TRUE(user.Active());
            // Ctrl+S goes through the editor's key handling, and the save finishes later, so the
            // test waits for the modified flag to clear.
            PressKeys(doc, 'S', wxMOD_CONTROL);
            EXPECT_TRUE(WaitFor([doc] { return !doc->IsModified(); }));
        }
        // Restored after leaving the user scope and before the next case. This is harmless for the
        // unlocked folder.
        ASSERT_EQ(0, ::chmod(Path(c.folder).c_str(), 0755));
        EXPECT_EQ("Name old\r\n; new", ReadFileBytes(path));
        // The same inode shows that the bytes were written into the existing file.
        EXPECT_EQ(inode, Inode(path));
        if (c.hard_link)
            EXPECT_EQ("Name old\r\n; new", ReadFileBytes(second));
        Close(doc);
    }
}

TEST_F(ScriptDocumentTest, ChangedOnDiskAsksBeforeOverwriting)
{
    const std::string path = Write("shared.nsi", "Name mine\n");
    // Opened by a name that is not yet normal, as some roads hand it over.
    OrvikTextEditDocument* doc = Open(TestFolder() + "/work/./shared.nsi");
    ASSERT_NE(nullptr, doc);
    OrvikTextEditCtrl* editor = doc->GetEditor();
    editor->AppendText("; edited");

    // Another program writes the file while it is open here.
    ASSERT_TRUE(WriteFileBytes(path, "Name theirs\n"));
    // The outside write gets a time 10 s ahead, so the editor sees it as a change.
    Touch(path, 10);
    wxString message;
    wxString caption;
    // No must leave the outside version on disk and keep the edits as unsaved.
    wxTEST_DIALOG(SaveCommand(), ExpectMessage(wxID_NO, &message, &caption));
    EXPECT_EQ("The file \"" + wxString::FromUTF8(path) +
                  "\" has been changed on disk since it was opened. Do you want to overwrite it?",
              message);
    EXPECT_EQ("Orvik Lum", caption);
    EXPECT_EQ("Name theirs\n", ReadFileBytes(path));
    EXPECT_TRUE(doc->IsModified());

    // Asked again at the next save; Yes writes over their change.
    wxTEST_DIALOG(SaveCommand(), ExpectMessage(wxID_YES));
    EXPECT_EQ("Name mine\n; edited", ReadFileBytes(path));
    EXPECT_FALSE(doc->IsModified());

    // Our own save is no change: no question.
    editor->AppendText("\n");
    // No dialog is expected here: after a save the editor records the file's new state as its own.
    SaveCommand();
    EXPECT_EQ("Name mine\n; edited\n", ReadFileBytes(path));

    // Another size at the same time is a change too.
    struct stat before {};
    // The old times are read so they can be put back after the outside write, leaving only the
    // size as a sign of the change.
    ASSERT_EQ(0, ::stat(path.c_str(), &before));
    ASSERT_TRUE(WriteFileBytes(path, "Name theirs, longer\n"));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));
    editor->AppendText(";");
    // Even with an equal time, the different size makes the save ask; No keeps the outside bytes.
    wxTEST_DIALOG(SaveCommand(), ExpectMessage(wxID_NO));
    EXPECT_EQ("Name theirs, longer\n", ReadFileBytes(path));

    // A file deleted meanwhile is simply written anew.
    ASSERT_EQ(0, ::unlink(path.c_str()));
    // With no file on disk, the save writes without asking, and the text includes every edit so
    // far.
    SaveCommand();
    EXPECT_EQ("Name mine\n; edited\n;", ReadFileBytes(path));
}

// Upper Case and Lower Case by their keys: every letter of the script's
// encoding changes, one undo step takes it back, the save keeps the encoding.
TEST_F(ScriptDocumentTest, CaseKeysChangeTheLettersOfTheEncoding)
{
    const struct {
        const char* name;
        std::string bytes;
        std::string upper;
        std::string lower;
    } cases[] = {
        // The micro sign's capital is not in Windows-1252: it stays.
        {"cp1252.nsi", "; \xE9t\xE9 \xC9T\xC9 \x9A \xB5\r\n", "; \xC9T\xC9 \xC9T\xC9 \x8A \xB5\r\n",
         "; \xE9t\xE9 \xE9t\xE9 \x9A \xB5\r\n"},
        {"utf8.nsi", "; \xC3\xA9t\xC3\xA9 \xC2\xB5 \xCE\xB1\n",
         "; \xC3\x89T\xC3\x89 \xCE\x9C \xCE\x91\n", "; \xC3\xA9t\xC3\xA9 \xCE\xBC \xCE\xB1\n"},
        {"utf16.nsi", Utf16Le("; \xC3\xA9t\xC3\xA9\r\n"), Utf16Le("; \xC3\x89T\xC3\x89\r\n"),
         Utf16Le("; \xC3\xA9t\xC3\xA9\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.bytes);
        OrvikTextEditDocument* doc = Open(path);
        ASSERT_NE(nullptr, doc);
        // The line after "; ", selected from its end.
        OrvikTextEditCtrl* editor = FocusedEditor(doc);
        editor->SetAnchor(editor->GetLineEndPosition(0));
        editor->SetCurrentPos(2);
        const std::string before = editor->GetTextBytes();

        // Ctrl+Shift+U here gives upper case and Ctrl+U lower case. The key arrives later, so the
        // test waits for the text to change.
        PressKeys(doc, 'U', wxMOD_CONTROL | wxMOD_SHIFT);
        ASSERT_TRUE(WaitFor([&] { return editor->GetTextBytes() != before; }));
        // Saving after each change checks that the changed letters are written in the file's own
        // encoding.
        ASSERT_TRUE(doc->Save());
        EXPECT_EQ(c.upper, ReadFileBytes(path));
        // The selection still covers the changed letters, caret first.
        EXPECT_EQ(2, editor->GetCurrentPos());
        EXPECT_EQ(editor->GetLineEndPosition(0), editor->GetAnchor());

        // In the UTF-8 case the micro sign becomes the Greek capital mu, and lowering it gives the
        // small mu, not the micro sign. Upper then lower is therefore not always a round trip.
        const std::string upper = editor->GetTextBytes();
        PressKeys(doc, 'U', wxMOD_CONTROL);
        ASSERT_TRUE(WaitFor([&] { return editor->GetTextBytes() != upper; }));
        ASSERT_TRUE(doc->Save());
        EXPECT_EQ(c.lower, ReadFileBytes(path));

        // One Undo takes back the whole lower-case change, which shows it was a single undo step.
        editor->Undo();
        EXPECT_EQ(upper, editor->GetTextBytes());
        Close(doc);
    }
}

TEST_F(ScriptDocumentTest, MissingFilesAndFifosAreRefusedWithTheOpenError)
{
    const std::string fifo = Path("pipe.nsi");
    // The FIFO exists on disk but is not a regular file; opening it must not block on a read.
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const std::string missing = Path("missing.nsi");
    const std::string folder = Path("folder.nsi");
    std::filesystem::create_directories(folder);
    // A FIFO, a missing path and a folder must each give the same open error and leave no document
    // or tab behind.
    for (const std::string& path : {fifo, missing, folder}) {
        SCOPED_TRACE(path);
        wxString message;
        wxString caption;
        wxDocument* doc = nullptr;
        wxTEST_DIALOG(doc = Open(path), ExpectMessage(wxID_OK, &message, &caption));
        EXPECT_EQ(nullptr, doc);
        EXPECT_EQ("Error opening \"" + wxString::FromUTF8(path) +
                      ".\nPlease verify the file exists and readable.",
                  message);
        EXPECT_EQ("Open File Error", caption);
        EXPECT_EQ(0u, DocumentCount());
        EXPECT_EQ(0u, Tabs()->GetPageCount());
    }

    const std::string locked = Write("locked.nsi", "Name x\n");
    // Mode 0 makes the file unreadable, but only once root's override is dropped below.
    ASSERT_EQ(0, ::chmod(locked.c_str(), 0));
    {
        SCOPED_TRACE("unreadable");
        orvik_test::OrvikRootGuard user;
        ASSERT_TRUE(user.Active());
        wxString message;
        wxDocument* doc = nullptr;
        wxTEST_DIALOG(doc = Open(locked), ExpectMessage(wxID_OK, &message));
        EXPECT_EQ(nullptr, doc);
        // Under root, access() still calls the file readable and the read
        // itself fails: the shorter of the two open errors.
        EXPECT_TRUE(message.StartsWith("Error opening \"" + wxString::FromUTF8(locked) + "."))
            << message;
    }
    // Pumping events lets any half-made frame go away before checking that none is left active.
    PumpEvents(50);
    EXPECT_EQ(0u, DocumentCount());
    EXPECT_EQ(nullptr, GetMainFrame()->GetActiveChild());
}

TEST_F(ScriptDocumentTest, ClosingAsksAboutChangesAndRemovesTheTab)
{
    const std::string path = Write("close.nsi", "Name x\n");
    OrvikTextEditDocument* doc = Open(path);
    ASSERT_NE(nullptr, doc);
    OrvikTextEditDocument* other = New();
    ASSERT_NE(nullptr, other);
    // The frame's title is the file's name without its folder.
    EXPECT_EQ("close.nsi", doc->GetTextView()->GetChildFrame()->GetTitle());
    doc->GetEditor()->AppendText("; changed");

    // Cancel keeps everything.
    OrvikChildFrame* child = doc->GetTextView()->GetChildFrame();
    // Cancel on the save question keeps the document, its edits and its tab.
    wxTEST_DIALOG(child->Close(), ExpectMessage(wxID_CANCEL));
    PumpEvents(50);
    EXPECT_EQ(2u, DocumentCount());
    EXPECT_EQ("Name x\n; changed", doc->GetText());
    EXPECT_GE(Tabs()->FindTab(wxString::FromUTF8(path)), 0);

    // No: the frame goes with its tab, the file stays as it was.
    wxTEST_DIALOG(child->Close(), ExpectMessage(wxID_NO));
    ASSERT_TRUE(WaitFor([] { return DocumentCount() == 1; }));
    PumpEvents(50);
    EXPECT_EQ(-1, Tabs()->FindTab(wxString::FromUTF8(path)));
    EXPECT_EQ(1u, Tabs()->GetPageCount());
    EXPECT_EQ("Name x\n", ReadFileBytes(path));

    // An unchanged document closes without a question.
    ASSERT_TRUE(GetDocManager()->CloseDocument(other));
    PumpEvents(50);
    EXPECT_EQ(0u, DocumentCount());
    EXPECT_EQ(0u, Tabs()->GetPageCount());
}

TEST_F(ScriptDocumentTest, TypingMarksTheTabOfSavedAndUntitledDocuments)
{
    OrvikTextEditDocument* saved = Open(Write("mark.nsi", "Name x\n"));
    ASSERT_NE(nullptr, saved);
    OrvikTextEditDocument* untitled = New();
    ASSERT_NE(nullptr, untitled);
    for (OrvikTextEditDocument* doc : {saved, untitled}) {
        SCOPED_TRACE(doc->GetFilename());
        const int tab = Tabs()->FindTab(doc->GetFilename());
        ASSERT_GE(tab, 0);
        // Activated by its file name, as the tab bar would do, which also gives the editor focus.
        GetMainFrame()->ActivateDocument(doc->GetFilename());
        OrvikTextEditCtrl* editor = doc->GetEditor();
        ASSERT_TRUE(WaitFor([editor] { return editor->HasFocus(); }));
        // A document without changes shows no mark once the bar is updated.
        ASSERT_TRUE(WaitFor([tab] { return !Tabs()->GetPageText(tab).EndsWith(" *"); }));
        wxUIActionSimulator sim;
        // Types through the real input path, so the document's modified state changes as it would
        // for a user.
        sim.Text("a");
        EXPECT_TRUE(WaitFor([tab] { return Tabs()->GetPageText(tab).EndsWith(" *"); }))
            << Tabs()->GetPageText(tab);
        // Undone back to the state it had: the mark goes again.
        editor->Undo();
        EXPECT_TRUE(WaitFor([tab] { return !Tabs()->GetPageText(tab).EndsWith(" *"); }))
            << Tabs()->GetPageText(tab);
    }
}

// --- Changed on disk ---------------------------------------------------------

TEST_F(ScriptDocumentTest, ChangedFileAsksOnceOnFocus)
{
    const std::string path = Write("changed.nsi", "Name first\n");
    OrvikTextEditDocument* doc = Open(path);
    ASSERT_NE(nullptr, doc);
    OrvikTextEditCtrl* editor = doc->GetEditor();

    // Unchanged: no question.
    FocusEditor(editor);

    ASSERT_TRUE(WriteFileBytes(path, "Name second\n"));
    Touch(path, 10);
    wxString message;
    wxString caption;
    // No keeps the text as it was in the editor.
    wxTEST_DIALOG(FocusEditor(editor), ExpectMessage(wxID_NO, &message, &caption));
    EXPECT_EQ(wxString::FromUTF8(path) +
                  "\n\nThis file has been modified outside of Orvik.\nDo you want to reload it?",
              message);
    EXPECT_EQ("Orvik Lum", caption);
    EXPECT_EQ("Name first\n", editor->GetText());

    // The answer holds until the file changes again.
    FocusEditor(editor);
    EXPECT_EQ("Name first\n", editor->GetText());

    ASSERT_TRUE(WriteFileBytes(path, "Name third\r\n"));
    Touch(path, 20);
    // Yes reloads the text, and the line-end mode follows the reloaded file's CRLF.
    wxTEST_DIALOG(FocusEditor(editor), ExpectMessage(wxID_YES));
    EXPECT_EQ("Name third\r\n", editor->GetText());
    EXPECT_EQ(wxSTC_EOL_CRLF, editor->GetEOLMode());
    EXPECT_FALSE(doc->IsModified());
    FocusEditor(editor);

    // Our own save is no change from outside.
    editor->AppendText("; more");
    // The save records the new file state, so the focus after it must not ask.
    ASSERT_TRUE(doc->Save());
    FocusEditor(editor);

    // With changes not saved, the question says that they would be lost.
    editor->AppendText("; unsaved");
    ASSERT_TRUE(WriteFileBytes(path, "Name fourth\n"));
    Touch(path, 30);
    // With unsaved edits, the question warns that they would be lost. No keeps them and the
    // modified flag.
    wxTEST_DIALOG(FocusEditor(editor), ExpectMessage(wxID_NO, &message));
    EXPECT_EQ(wxString::FromUTF8(path) +
                  "\n\nThis file has been modified outside of Orvik.\nThe changes you have not "
                  "saved will be lost.\nDo you want to reload it?",
              message);
    EXPECT_EQ("Name third\r\n; more; unsaved", editor->GetText());
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ScriptDocumentTest, ReloadKeepsTheCaretWithinTheNewText)
{
    // Each case moves the caret on the original text, replaces the file, and reloads. The caret
    // must stay within the new text and on a character boundary.
    const std::string path = Write("caret.nsi", "Name 0123456789\nOutFile x.exe\n");
    OrvikTextEditDocument* doc = Open(path);
    ASSERT_NE(nullptr, doc);
    OrvikTextEditCtrl* editor = doc->GetEditor();
    const struct {
        std::string bytes;
        int caret;
        int expected;
    } cases[] = {
        {"Name 0123456789\nOutFile y.exe\nName z\n", 20, 20},
        {"Name\n", 20, 5},
        {"", 3, 0},
        // Never inside a character or a CR LF, where typing would split it.
        {"Name \xC3\xA9\xE2\x82\xAC\n", 6, 7},
        {"Name \xC3\xA9\xE2\x82\xAC\n", 9, 10},
        {"Name\r\nx\n", 5, 6},
        {"Name\r\nx\n", 6, 6},
    };
    int seconds = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The file and editor are reset for each case, so every case starts from the same text and
        // caret.
        ASSERT_TRUE(WriteFileBytes(path, "Name 0123456789\nOutFile x.exe\n"));
        ASSERT_TRUE(editor->LoadFile(wxString::FromUTF8(path)));
        editor->GotoPos(c.caret);
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        // The offset grows by 10 s each case, so each new file differs in time from the last one
        // recorded.
        Touch(path, seconds += 10);
        wxTEST_DIALOG(FocusEditor(editor), ExpectMessage(wxID_YES));
        EXPECT_EQ(c.bytes, editor->GetTextBytes());
        EXPECT_EQ(c.expected, editor->GetCurrentPos());
        // Reloading is no edit to undo.
        EXPECT_FALSE(editor->CanUndo());
        editor->AddText("x");
        // Typing at the caret leaves valid UTF-8 only if the caret sat between whole characters.
        EXPECT_TRUE(IsValidUtf8(editor->GetTextBytes()));
    }
}

TEST_F(ScriptDocumentTest, ReloadQuestionComesWithTheRealFocus)
{
    const std::string path = Write("focus.nsi", "Name first\n");
    OrvikTextEditDocument* doc = Open(path);
    ASSERT_NE(nullptr, doc);
    OrvikTextEditCtrl* editor = doc->GetEditor();
    // The compile output box is used as a second focus target inside the main frame.
    wxWindow* other = GetMainFrame()->GetCompilePlate()->GetTextCtrl();
    ASSERT_TRUE(WaitFor([editor] { return editor->HasFocus(); }));
    other->SetFocus();
    ASSERT_TRUE(WaitFor([editor] { return !editor->HasFocus(); }));

    ASSERT_TRUE(WriteFileBytes(path, "Name second\n"));
    Touch(path, 10);
    // Real focus is given back to the editor. The reload question must come from that, and
    // answering Yes must change the text before the wait ends.
    wxTEST_DIALOG(
        {
            editor->SetFocus();
            WaitFor([editor] { return editor->GetText() == "Name second\n"; });
        },
        ExpectMessage(wxID_YES));
    EXPECT_EQ("Name second\n", editor->GetText());
}

// A file deleted, replaced by a folder or made unreadable by another
// program: said once at the focus check, and the text, now the only copy,
// counts as unsaved, so that Close asks and Save writes it back.
TEST_F(ScriptDocumentTest, AFileGoneFromDiskIsSaidAndItsTextCountsAsUnsaved)
{
    const struct {
        const char* name;
        // Captureless lambdas convert to this function pointer. An ASSERT inside one returns only
        // from that lambda, but still fails the test.
        void (*lose)(const std::string& path);
        const char* reason;
        bool writable; // whether Save can write it back
    } cases[] = {
        {"deleted.nsi", [](const std::string& path) { ASSERT_EQ(0, ::unlink(path.c_str())); },
         "This file has been deleted outside of Orvik Lum.", true},
        {"folder.nsi",
         [](const std::string& path) {
             ASSERT_EQ(0, ::unlink(path.c_str()));
             ASSERT_EQ(0, ::mkdir(path.c_str(), 0755));
         },
         "This file has been replaced by a folder outside of Orvik Lum.", false},
        {"unreadable.nsi", [](const std::string& path) { ASSERT_EQ(0, ::chmod(path.c_str(), 0200)); },
         "This file can no longer be read: Permission denied.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, "Name kept\n");
        OrvikTextEditDocument* doc = Open(path);
        ASSERT_NE(nullptr, doc);
        OrvikTextEditCtrl* editor = doc->GetEditor();
        ASSERT_FALSE(doc->IsModified());
        // The file is lost while still root, before the user scope starts.
        c.lose(path);
        // The file's mode means nothing to root: checked as a user.
        orvik_test::OrvikRootGuard as_user;
        if (!as_user.Active())
            GTEST_SKIP() << "cannot drop the permission override";
        wxString message;
        // The message names the file, gives the reason and says the text is kept as an unsaved
        // change.
        wxTEST_DIALOG(FocusEditor(editor), ExpectMessage(wxID_OK, &message));
        EXPECT_EQ(wxString::FromUTF8(path) + "\n\n" + c.reason +
                      "\nIts text is kept here as an unsaved change: save it to write the file "
                      "again.",
                  message);
        EXPECT_EQ("Name kept\n", doc->GetText());
        EXPECT_TRUE(doc->IsModified());
        // Said once; the tab shows the change.
        FocusEditor(editor);
        EXPECT_TRUE(WaitFor([&] { return Tabs()->GetPageText(Tabs()->FindTab(
                                                 wxString::FromUTF8(path))).EndsWith(" *"); }));

        // Close asks first; Cancel keeps it.
        wxTEST_DIALOG(doc->GetTextView()->GetChildFrame()->Close(), ExpectMessage(wxID_CANCEL));
        PumpEvents(50);
        ASSERT_EQ(1u, DocumentCount());

        // The deleted and unreadable files can be written again. The folder case must fail with a
        // message and stay modified.
        if (c.writable) {
            SaveCommand();
            EXPECT_FALSE(doc->IsModified());
        } else {
            wxTEST_DIALOG(SaveCommand(), ExpectMessage(wxID_OK, &message));
            EXPECT_NE(wxNOT_FOUND, message.Find("not a regular file")) << message;
            EXPECT_TRUE(doc->IsModified());
        }
        Close(doc);
        if (c.writable) {
            ::chmod(path.c_str(), 0644);
            EXPECT_EQ("Name kept\n", ReadFileBytes(path));
        }
    }
}

// --- One document per file ---------------------------------------------------

TEST_F(ScriptDocumentTest, OneDocumentWhicheverRoadNamesTheFile)
{
    const std::string path = Write("roads/script.nsi", "Name x\n");
    const std::string link = Path("link.nsi");
    // A symbolic link gives the file a second, different-looking name.
    ASSERT_EQ(0, ::symlink(path.c_str(), link.c_str()));
    const wxString cwd = wxGetCwd();
    // Changing the working folder makes the relative names below resolve to the same file.
    ASSERT_TRUE(wxSetWorkingDirectory(wxString::FromUTF8(Path("roads"))));

    OrvikTextEditDocument* doc = Open(path);
    ASSERT_NE(nullptr, doc);
    // A bare relative name, a name through "..", a doubled slash and the link must all lead to the
    // one open document.
    for (const std::string& road : {std::string("script.nsi"), std::string("./../roads/script.nsi"),
                                    Path("roads//script.nsi"), link}) {
        SCOPED_TRACE(road);
        EXPECT_EQ(doc, Open(road));
        EXPECT_EQ(1u, DocumentCount());
        EXPECT_EQ(1u, Tabs()->GetPageCount());
    }

    // A template asked directly (the road that skips the manager's own check)
    // makes no second document either; the open one comes forward.
    ASSERT_NE(nullptr, New());
    // The new untitled document is now active, so bringing the script's frame forward is visible
    // below.
    EXPECT_NE(doc->GetTextView()->GetChildFrame(), GetMainFrame()->GetActiveChild());
    wxDocTemplate* temp = GetDocManager()->FindTemplateForPath(wxString::FromUTF8(link));
    ASSERT_NE(nullptr, temp);
    // Asked directly, the template returns null rather than a second document for the linked file.
    EXPECT_EQ(nullptr, temp->CreateDocument(wxString::FromUTF8(link), wxDOC_SILENT));
    PumpEvents(50);
    EXPECT_EQ(2u, DocumentCount());
    EXPECT_EQ(2u, Tabs()->GetPageCount());
    EXPECT_EQ(doc->GetTextView()->GetChildFrame(), GetMainFrame()->GetActiveChild());

    // Restores the working folder so later tests resolve names as before.
    wxSetWorkingDirectory(cwd);
}

// --- New and Save As ---------------------------------------------------------

TEST_F(ScriptDocumentTest, NewDocumentsAreNumberedNsiDocuments)
{
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        // With wxDOC_NEW each call makes an empty untitled document; the number rises with each
        // one.
        auto* doc = wxDynamicCast(GetDocManager()->CreateDocument(wxString(), wxDOC_NEW),
                                  OrvikTextEditDocument);
        ASSERT_NE(nullptr, doc);
        const wxString name = wxString::Format("Untitled%d", i);
        EXPECT_EQ(name, doc->GetTitle());
        EXPECT_EQ(name, doc->GetFilename());
        // An untitled document counts as never saved, so Save on it would ask for a name.
        EXPECT_FALSE(doc->GetDocumentSaved());
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ("NSI Files", doc->GetDocumentTemplate()->GetDescription());
        const int tab = Tabs()->FindTab(name);
        ASSERT_GE(tab, 0);
        // StartsWith allows for a change mark after the name in the tab text.
        EXPECT_TRUE(Tabs()->GetPageText(tab).StartsWith(name));
    }
    EXPECT_EQ(3u, Tabs()->GetPageCount());
}

TEST_F(ScriptDocumentTest, SaveAsAddsTheDefaultExtensionAndRenamesTheTab)
{
    OrvikTextEditDocument* doc = New();
    ASSERT_NE(nullptr, doc);
    doc->GetEditor()->AddText("Name x");
    const std::string typed = Path("typed");
    bool saved = false;
    // A document never saved asks for a name, so Save opens the selector. A name with no extension
    // gets ".nsi".
    wxTEST_DIALOG(saved = doc->Save(), ChooseSavePath(typed));
    ASSERT_TRUE(saved);
    const wxString path = wxString::FromUTF8(typed + ".nsi");
    EXPECT_EQ(path, doc->GetFilename());
    EXPECT_EQ("typed.nsi", doc->GetTitle());
    EXPECT_EQ("typed.nsi", doc->GetTextView()->GetChildFrame()->GetTitle());
    EXPECT_TRUE(doc->GetDocumentSaved());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ("Name x", ReadFileBytes(typed + ".nsi"));
    // Only the name with the extension is written.
    EXPECT_FALSE(wxFileName::Exists(wxString::FromUTF8(typed)));
    EXPECT_EQ(-1, Tabs()->FindTab("Untitled1"));
    const int tab = Tabs()->FindTab(path);
    ASSERT_GE(tab, 0);
    EXPECT_EQ("typed.nsi", Tabs()->GetPageText(tab));
    // The saved path goes to the top of the recent-files history.
    EXPECT_EQ(path, GetDocManager()->GetHistoryFile(0));

    // A name with an extension keeps it.
    const std::string other = Path("other.nsh");
    // SaveAs always asks for a name; ".nsh" is kept as typed.
    wxTEST_DIALOG(saved = doc->SaveAs(), ChooseSavePath(other));
    ASSERT_TRUE(saved);
    EXPECT_EQ(wxString::FromUTF8(other), doc->GetFilename());
    EXPECT_EQ("Name x", ReadFileBytes(other));
}

TEST_F(ScriptDocumentTest, SaveAsOfAnyOtherFileAddsNoExtension)
{
    OrvikTextEditDocument* doc = Open(Write("notes.txt", "text\n"));
    ASSERT_NE(nullptr, doc);
    ASSERT_EQ("All Files", doc->GetDocumentTemplate()->GetDescription());
    bool saved = false;
    // A file from the "All Files" template saved under a name without an extension keeps that name
    // as typed.
    wxTEST_DIALOG(saved = doc->SaveAs(), ChooseSavePath(Path("plain")));
    ASSERT_TRUE(saved);
    EXPECT_EQ(wxString::FromUTF8(Path("plain")), doc->GetFilename());
    EXPECT_EQ("text\n", ReadFileBytes(Path("plain")));
}

TEST_F(ScriptDocumentTest, FailedSaveAsKeepsTheOldName)
{
    OrvikTextEditDocument* doc = New();
    ASSERT_NE(nullptr, doc);
    doc->GetEditor()->AddText("Name x");
    std::filesystem::create_directories(Path("ro"));
    // 0555 forbids creating files in the folder, so the Save As write must fail.
    ASSERT_EQ(0, ::chmod(Path("ro").c_str(), 0555));
    orvik_test::OrvikRootGuard user;
    ASSERT_TRUE(user.Active());
    bool saved = true;
    // Two dialogs come in order: the selector, then the write error, answered OK.
    wxTEST_DIALOG(saved = doc->SaveAs(), ChooseSavePath(Path("ro/name.nsi")),
                  ExpectMessage(wxID_OK));
    EXPECT_FALSE(saved);
    // After the failure the document keeps its untitled name, tab and edits.
    EXPECT_EQ("Untitled1", doc->GetFilename());
    EXPECT_GE(Tabs()->FindTab("Untitled1"), 0);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ScriptDocumentTest, SaveAsOntoAnotherOpenDocumentAsksFirst)
{
    const std::string path = Write("taken.nsi", "Name other\n");
    const wxString wx_path = wxString::FromUTF8(path);
    OrvikTextEditDocument* other = Open(path);
    ASSERT_NE(nullptr, other);
    OrvikTextEditDocument* doc = New();
    ASSERT_NE(nullptr, doc);
    doc->GetEditor()->AddText("Name mine\n");

    {
        SCOPED_TRACE("No");
        wxString message;
        wxString caption;
        bool saved = true;
        // Two dialogs in order: the selector names the open file's path, then the question about
        // the open instance.
        wxTEST_DIALOG(saved = doc->SaveAs(), ChooseSavePath(path),
                      ExpectMessage(wxID_NO, &message, &caption));
        EXPECT_FALSE(saved);
        EXPECT_EQ("An instance of '" + wx_path +
                      "' is already open.\nSaving this document will remove the current window.  "
                      "Are you sure?",
                  message);
        EXPECT_EQ("Orvik Lum", caption);
        EXPECT_EQ(2u, DocumentCount());
        EXPECT_EQ("Untitled1", doc->GetFilename());
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(wx_path, other->GetFilename());
        EXPECT_EQ("Name other\n", ReadFileBytes(path));
    }
    {
        SCOPED_TRACE("Yes, but the other's own save question is cancelled");
        // Gives the other document unsaved edits, so letting it go raises its own save question.
        other->GetEditor()->AppendText("; unsaved");
        bool saved = true;
        // Yes to replacing, then Cancel on the other document's save question, stops the whole
        // Save As.
        wxTEST_DIALOG(saved = doc->SaveAs(), ChooseSavePath(path), ExpectMessage(wxID_YES),
                      ExpectMessage(wxID_CANCEL));
        EXPECT_FALSE(saved);
        EXPECT_EQ(2u, DocumentCount());
        EXPECT_EQ("Untitled1", doc->GetFilename());
        EXPECT_EQ("Name other\n; unsaved", other->GetText());
        EXPECT_TRUE(other->IsModified());
        EXPECT_EQ("Name other\n", ReadFileBytes(path));
    }
    {
        SCOPED_TRACE("Yes and its changes let go, but the write fails: it stays as it was");
        bool saved = true;
        {
            FailingWrites full(4);
            // Yes, then No to the other's edits, then OK to the write error. The other document
            // stays open with its edits, and the file keeps its old bytes.
            wxTEST_DIALOG(saved = doc->SaveAs(), ChooseSavePath(path), ExpectMessage(wxID_YES),
                          ExpectMessage(wxID_NO), ExpectMessage(wxID_OK));
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(2u, DocumentCount());
        EXPECT_EQ("Name other\n; unsaved", other->GetText());
        EXPECT_TRUE(other->IsModified());
        EXPECT_EQ("Name other\n", ReadFileBytes(path));
    }
    {
        SCOPED_TRACE("Yes, the other's changes discarded");
        bool saved = false;
        // Yes, then No to its edits: the other document closes and this one takes its path.
        wxTEST_DIALOG(saved = doc->SaveAs(), ChooseSavePath(path), ExpectMessage(wxID_YES),
                      ExpectMessage(wxID_NO));
        EXPECT_TRUE(saved);
        PumpEvents(50);
        ASSERT_EQ(1u, DocumentCount());
        // The document left is the one that was saved, now under the taken path with a single tab.
        EXPECT_EQ(doc, GetDocManager()->GetDocumentsVector()[0]);
        EXPECT_EQ(wx_path, doc->GetFilename());
        EXPECT_EQ("Name mine\n", ReadFileBytes(path));
        EXPECT_EQ(1u, Tabs()->GetPageCount());
        EXPECT_EQ(wx_path, Tabs()->GetTabPath(0));
    }
}

// --- Templates ---------------------------------------------------------------

TEST_F(ScriptDocumentTest, OpenDialogListsTheNsisFilesAndEveryTemplate)
{
    std::vector<wxDocTemplate*> templates;
    for (wxObject* temp : GetDocManager()->GetTemplates())
        templates.push_back(static_cast<wxDocTemplate*>(temp));
    // Three templates are expected; the filter text below depends on their order.
    ASSERT_EQ(3u, templates.size());
    // The filter begins with one entry that combines the script extensions, followed by one entry
    // for each template.
    EXPECT_EQ("NSIS Files (*.nsi;*.nsh)|*.nsi;*.nsh|NSI Files (*.nsi) |*.nsi|NSH Files (*.nsh) "
              "|*.nsh|All Files (*) |*",
              MakeOpenDialogFilter(templates.data(), static_cast<int>(templates.size())));
}

TEST_F(ScriptDocumentTest, TemplateFollowsTheExtension)
{
    const struct {
        const char* name;
        const char* description;
    } cases[] = {
        {"a.nsi", "NSI Files"},
        {"b.nsh", "NSH Files"},
        {"c.txt", "All Files"},
        {"no-extension", "All Files"},
    };
    // Each file opens with the template its extension picks; any other extension, or none, uses
    // "All Files".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrvikTextEditDocument* doc = Open(Write(c.name, "Name x\n"));
        ASSERT_NE(nullptr, doc);
        EXPECT_EQ(c.description, doc->GetDocumentTemplate()->GetDescription());
        Close(doc);
    }
}

} // namespace

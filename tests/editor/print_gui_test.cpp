// A script as an HTML page in the running program: the page itself, Export
// as HTML with its questions, the print preview and printing, which goes to a
// PostScript file here (the GTK print dialog would wait for a user).
#include "app/app.h"
#include "app/frame.h"
#include "common/command_ids.h"
#include "editor/child_frame.h"
#include "editor/doc_manager.h"
#include "editor/html_printing.h"
#include "editor/html_writer.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_document.h"
#include "editor/text_edit_view.h"
#include "platform/atomic_file.h"

#include "support/program_test.h"
#include "support/test_env.h"

#include <wx/config.h>
#include <wx/display.h>
#include <wx/html/htmprint.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/printdlg.h>
#include <wx/timer.h>
#include <wx/prntbase.h>
#include <wx/stc/stc.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <typeinfo>
#include <vector>

#include <unistd.h>

namespace {

using orvik_test::PumpEvents;
using orvik_test::ReadFileBytes;
using orvik_test::TestFolder;
using orvik_test::WaitFor;
using orvik_test::WriteFileBytes;

using orvik_test::ExpectMessage;

// Answers the export's file dialog with a path, keeping what it proposed.
// GTK's chooser knows its path only once it has loaded the folder.
class ChooseExportPath : public wxExpectModalBase<wxFileDialog, ChooseExportPath> {
public:
    // Either pointer may be null; only the ones given receive what the dialog proposed and its
    // file-type filter, both read before the path is replaced.
    ChooseExportPath(const std::string& path, wxString* proposed = nullptr,
                     wxString* wildcard = nullptr)
        : m_path(wxString::FromUTF8(path)), m_proposed(proposed), m_wildcard(wildcard)
    {
    }

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        EXPECT_EQ("Save As", dialog->GetMessage());
        // Reading the proposal before this wait would capture an empty path; WaitFor turns the
        // event loop until the chooser reports one.
        WaitFor([dialog] { return !dialog->GetPath().empty(); });
        if (m_proposed)
            *m_proposed = dialog->GetPath();
        if (m_wildcard)
            *m_wildcard = dialog->GetWildcard();
        // Setting the path also takes effect asynchronously, so the next line waits until the
        // dialog reports exactly the chosen path before answering OK, as the Save button would.
        dialog->SetPath(m_path);
        EXPECT_TRUE(WaitFor([this, dialog] { return dialog->GetPath() == m_path; }));
        return wxID_OK;
    }

private:
    wxString m_path;
    wxString* m_proposed;
    wxString* m_wildcard;
};

// Printing through the framework's PostScript printer while it lives; the
// GTK printing factory comes back afterwards, made by its own module as at
// start-up (the class is not exported).
class PostScriptPrinting {
public:
    // The installed factory's dynamic type name is kept so that the destructor can check the
    // factory built again is of the same class as the one replaced here.
    PostScriptPrinting() : m_native(typeid(*wxPrintFactory::GetFactory()).name())
    {
        wxPrintFactory::SetPrintFactory(new wxNativePrintFactory);
    }
    ~PostScriptPrinting()
    {
        // The module is created by its registered class name because the class cannot be named in
        // this code; its Init installs the GTK factory again. If no such class is registered, the
        // cast yields null, nothing is installed and the check below reports it.
        if (auto* module = wxDynamicCast(wxCreateDynamicObject("wxGtkPrintModule"), wxModule)) {
            module->Init();
            delete module;
        }
        EXPECT_EQ(m_native, typeid(*wxPrintFactory::GetFactory()).name());
    }

private:
    std::string m_native;
};

// Normal writing again however the test ends.
struct FailingWrites {
    // The count is handed to the atomic writer for as long as this object lives; the export test
    // below expects a limit of 10 to make the write fail and leave no file.
    explicit FailingWrites(long long after_bytes) { SetAtomicWriteFailureForTests(after_bytes); }
    // Passing -1 restores normal writing, also when an assertion leaves the scope early.
    ~FailingWrites() { SetAtomicWriteFailureForTests(-1); }
};

// Searches depth first, testing each child before its own children, and returns the first window
// whose dynamic type is T; the parent itself is never tested, and null comes back when nothing
// matches.
template <typename T> T* FindChild(wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child))
            return found;
        if (T* found = FindChild<T>(child))
            return found;
    }
    return nullptr;
}

// The window as the screen shows it, read from the X server.
GdkPixbuf* Grab(wxWindow* window)
{
    // Refresh, Update and the event pump let pending painting reach the X server before its pixels
    // are copied.
    window->Refresh();
    window->Update();
    PumpEvents(100);
    const wxRect rect = window->GetScreenRect();
    // The copy comes from the root window at the window's screen rectangle, so whatever covers the
    // window there is captured too; the caller owns the returned pixbuf and must unref it, and
    // null means the grab failed.
    return gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y, rect.width,
                                      rect.height);
}

bool SaveScreenshot(wxWindow* window, const std::string& path)
{
    GdkPixbuf* pixbuf = Grab(window);
    if (!pixbuf)
        return false;
    // The pixbuf is released whether or not saving succeeded; the result is false for a failed
    // grab or a failed save.
    const bool saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    return saved;
}

// How often each colour (0xRRGGBB) shows in the window.
std::map<unsigned, int> ScreenColours(wxWindow* window)
{
    std::map<unsigned, int> counts;
    GdkPixbuf* pixbuf = Grab(window);
    if (!pixbuf)
        return counts;
    // Rows may be padded, so each row starts at y times the row stride rather than at width times
    // channels; with four channels the alpha byte is skipped.
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < gdk_pixbuf_get_height(pixbuf); ++y) {
        for (int x = 0; x < gdk_pixbuf_get_width(pixbuf); ++x) {
            const guchar* p = pixels + y * stride + x * channels;
            // Red, green and blue are packed into one key, e.g. bytes 0x12, 0x34, 0x56 give
            // 0x123456; a failed grab leaves the map empty.
            ++counts[static_cast<unsigned>(p[0] << 16 | p[1] << 8 | p[2])];
        }
    }
    g_object_unref(pixbuf);
    return counts;
}

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    // Each search starts one past the last hit, so overlapping hits count: "aa" occurs twice in
    // "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The texts a PostScript printout draws, in order, unescaped.
std::vector<std::string> DrawnTexts(const std::string& ps)
{
    // A PostScript string literal directly followed by "(\n) strsplit" is taken as text the
    // printout draws; inside the parentheses only characters other than parentheses and backslash,
    // or a backslash with any one character after it, are allowed.
    const std::regex shown(R"(\(((?:[^()\\]|\\.)*)\) \(\\n\) strsplit)");
    std::vector<std::string> texts;
    for (auto it = std::sregex_iterator(ps.begin(), ps.end(), shown); it != std::sregex_iterator();
         ++it) {
        const std::string escaped = (*it)[1].str();
        std::string text;
        for (size_t i = 0; i < escaped.size(); ++i)
            text += escaped[i] == '\\' && i + 1 < escaped.size() ? escaped[++i] : escaped[i];
        texts.push_back(text);
    }
    return texts;
}

// The footers of a PostScript printout, "page/pages " each.
std::string PageFooters(const std::string& ps)
{
    // Only drawn texts that consist wholly of "N of M" count; "2 of 5" becomes "2/5 ".
    const std::regex footer(R"(^(\d+) of (\d+)$)");
    std::string footers;
    for (const std::string& text : DrawnTexts(ps)) {
        std::smatch match;
        if (std::regex_match(text, match, footer))
            footers += match[1].str() + "/" + match[2].str() + " ";
    }
    return footers;
}

// Builds the string PageFooters returns for a complete printout, e.g. 3 gives "1/3 2/3 3/3 ", so
// comparing the two checks every page once, in order, with the right total.
std::string EveryPageOf(int count)
{
    std::string pages;
    for (int page = 1; page <= count; ++page)
        pages += std::to_string(page) + "/" + std::to_string(count) + " ";
    return pages;
}

// A print dialog as the printer starts it, shown (the generic one) or not
// (GTK's, which prints from inside its own modal loop): the test looks at its
// data, then the dialog ends as the user's button would end it, taking what
// it shows.
class LookAtPrintDialog : public wxExpectModalBase<wxPrintDialogBase, LookAtPrintDialog> {
public:
    LookAtPrintDialog(int answer, std::function<void(wxPrintDialogData&)> look)
        : m_answer(answer), m_look(std::move(look))
    {
    }

protected:
    int OnInvoked(wxPrintDialogBase* dialog) const override
    {
        // The callback sees the data the printer handed the dialog before anything is transferred.
        m_look(dialog->GetPrintDialogData());
        if (m_answer == wxID_OK) {
            // For OK the data is first put into the controls and then read back through
            // validation, so the printer gets what the dialog displays, as when a user presses OK
            // without changing anything; a cancel transfers nothing.
            dialog->TransferDataToWindow();
            EXPECT_TRUE(dialog->Validate() && dialog->TransferDataFromWindow());
        }
        return m_answer;
    }

private:
    int m_answer;
    std::function<void(wxPrintDialogData&)> m_look;
};

class PrintTest : public orvik_test::ProgramTest {
protected:
    void SetUp() override
    {
        // The guard is registered after the base set-up and before the program starts, so dialogs
        // raised during start-up are covered too.
        ProgramTest::SetUp();
        m_guard.Register();
        ASSERT_NE(nullptr, Start());
        wxConfigBase* config = wxConfigBase::Get();
        // Fixed colours make the expected pages below use known values whatever the defaults are.
        config->Write("/Preferences/Colors/DefaultFore", "#000000");
        config->Write("/Preferences/Colors/LineNumbersFore", "#111111");
        config->Write("/Preferences/Colors/CommentFore", "#008000");
        config->Write("/Preferences/Colors/StringFore", "#808080");
        config->Write("/Preferences/Colors/FunctionFore", "#0000FF");
        // Paths may hold what HTML gives a meaning.
        m_folder = TestFolder() + "/a<&\">b";
    }

    void TearDown() override
    {
        // The base tear-down runs while the guard is still registered, so a dialog appearing while
        // the program shuts down is still covered.
        ProgramTest::TearDown();
        m_guard.Unregister();
    }

    OrvikTextEditView* OpenScript(const std::string& bytes)
    {
        // Every call writes the same setup.nsi in m_folder and records its path in m_script, which
        // later checks compare against messages and headers.
        m_script = m_folder + "/setup.nsi";
        EXPECT_TRUE(WriteFileBytes(m_script, bytes));
        auto* doc = wxDynamicCast(
            GetDocManager()->CreateDocument(wxString::FromUTF8(m_script), wxDOC_SILENT),
            OrvikTextEditDocument);
        PumpEvents(50);
        // The event pump lets the opening finish first; the result is null when the document could
        // not be created or is not a text document.
        return doc ? doc->GetTextView() : nullptr;
    }

    // Print as the user's command does, into a PostScript file.
    static void PrintToFile(OrvikTextEditView* view, const std::string& output)
    {
        // The print data belongs to the main frame's printing object, so file mode and file name
        // stay set for any later print in the same program run.
        wxPrintData* data = GetMainFrame()->GetPrinting()->GetPrintData();
        data->SetPrintMode(wxPRINT_MODE_FILE);
        data->SetFilename(wxString::FromUTF8(output));
        // Without the printer font metrics installed, every text measure logs.
        wxLogNull quiet;
        Command(view, wxID_PRINT);
    }

    static void Command(OrvikTextEditView* view, int id)
    {
        // The menu event goes to the view's child frame with that frame as its source, the path a
        // menu selection takes.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(view->GetChildFrame());
        view->GetChildFrame()->ProcessWindowEvent(event);
    }

    // A script long enough for several pages.
    static std::string LongScript()
    {
        // One comment line plus 150 DetailPrint lines, 151 in all, which the tests expect to fill
        // at least two or three pages.
        std::string text = "; a long script\n";
        for (int i = 0; i < 150; ++i)
            text += "DetailPrint \"line " + std::to_string(i) + "\"\n";
        return text;
    }

    orvik_test::CancelUnexpectedDialogs m_guard;
    std::string m_folder;
    std::string m_script;
};

// --- The page ----------------------------------------------------------------

TEST_F(PrintTest, PageHoldsTheStyledTextWithLineNumbersAndAnEscapedTitle)
{
    OrvikTextEditView* view = OpenScript("; note\r\nName \"a&b\"\r\n");
    ASSERT_NE(nullptr, view);
    // One line-number cell, bold in the line-number colour set in SetUp and padded with
    // non-breaking spaces; %d stands for the number.
    const std::string number = "<font color=\"#111111\"><b>&nbsp;&nbsp;&nbsp;%d&nbsp;</b></font>";
    auto line_number = [&number](int n) {
        return std::regex_replace(number, std::regex("%d"), std::to_string(n));
    };
    // The script's CRLF endings are not carried into the text; the page ends each of its own lines
    // with CRLF, spaces become &nbsp;, and the characters HTML gives a meaning become entities in
    // the title as in the text.
    const std::string expected =
        "<html>\r\n <head>\r\n"
        "   <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
        "   <title>" +
        TestFolder() +
        "/a&lt;&amp;&quot;&gt;b/setup.nsi</title>\r\n"
        " </head>\r\n"
        " <body bgcolor=\"#FFFFFF\" text=\"#000000\">"
        "  <font face=\"Courier New, Courier, mono\" >\r\n" +
        line_number(1) + "<font color=\"#008000\">;&nbsp;note</font><br>\r\n" + line_number(2) +
        "<font color=\"#0000FF\">Name</font><font color=\"#000000\">&nbsp;</font>"
        "<font color=\"#808080\">&quot;a&amp;b&quot;</font><br>\r\n"
        "  </font>\r\n </body>\r\n</html>\r\n";
    EXPECT_EQ(expected, view->GetDocumentHtml());
}

// --- Export ------------------------------------------------------------------

TEST_F(PrintTest, ExportWritesThePageBesideTheScript)
{
    OrvikTextEditView* view = OpenScript("; note\nName x\n");
    ASSERT_NE(nullptr, view);
    const std::string target = m_folder + "/setup.html";
    wxString proposed;
    wxString wildcard;
    // The dialog answer runs while the export command is inside its modal file dialog.
    wxTEST_DIALOG(Command(view, ID_EXPORT_HTML), ChooseExportPath(target, &proposed, &wildcard));
    // The proposed name is the script's own name with .html, in the script's folder.
    EXPECT_EQ(wxString::FromUTF8(target), proposed);
    EXPECT_EQ("HTML files (*.htm;*.html)|*.htm;*.html|All files (*)|*", wildcard);
    EXPECT_EQ(view->GetDocumentHtml(), ReadFileBytes(target));
}

TEST_F(PrintTest, ExportAsksBeforeReplacingAFile)
{
    OrvikTextEditView* view = OpenScript("Name x\n");
    ASSERT_NE(nullptr, view);
    const std::string target = m_folder + "/old.html";
    ASSERT_TRUE(WriteFileBytes(target, "old"));

    wxString message;
    wxString caption;
    wxTEST_DIALOG(Command(view, ID_EXPORT_HTML), ChooseExportPath(target),
                  ExpectMessage(wxID_NO, &message, &caption));
    EXPECT_EQ(
        wxString::FromUTF8("File '" + target + "' already exists.\nDo you want to replace it?"),
        message);
    EXPECT_EQ("Orvik Lum", caption);
    EXPECT_EQ("old", ReadFileBytes(target));

    wxTEST_DIALOG(Command(view, ID_EXPORT_HTML), ChooseExportPath(target), ExpectMessage(wxID_YES));
    EXPECT_EQ(view->GetDocumentHtml(), ReadFileBytes(target));
}

TEST_F(PrintTest, ExportNeverWritesOverTheScriptAndReportsAFailedWrite)
{
    const std::string script = "Name x\nOutFile x.exe\n";
    OrvikTextEditView* view = OpenScript(script);
    ASSERT_NE(nullptr, view);

    wxString message;
    // Choosing the script itself as the target gets an OK-only message naming it, and the script's
    // bytes stay as they were.
    wxTEST_DIALOG(Command(view, ID_EXPORT_HTML), ChooseExportPath(m_script),
                  ExpectMessage(wxID_OK, &message));
    EXPECT_TRUE(message.Contains(wxString::FromUTF8(m_script))) << message;
    EXPECT_EQ(script, ReadFileBytes(m_script));

    const std::string target = m_folder + "/full.html";
    {
        // The write fails after 10 bytes for as long as full_disk lives.
        FailingWrites full_disk(10);
        wxString caption;
        wxTEST_DIALOG(Command(view, ID_EXPORT_HTML), ChooseExportPath(target),
                      ExpectMessage(wxID_OK, &message, &caption));
        EXPECT_TRUE(message.StartsWith(wxString::FromUTF8("Could not export \"" + target)))
            << message;
        EXPECT_EQ("Orvik Lum", caption);
    }
    // Checked after the failing scope has ended: nothing of the failed export was left at the
    // target.
    EXPECT_FALSE(wxFileName::Exists(wxString::FromUTF8(target)));
}

TEST_F(PrintTest, ExportNeverWritesOverAnyOpenScriptEvenThroughALink)
{
    OrvikTextEditView* view = OpenScript("Name x\n");
    ASSERT_NE(nullptr, view);
    const std::string other = m_folder + "/other.nsi";
    const std::string other_bytes = "Name other\r\nOutFile o.exe\r\n";
    ASSERT_TRUE(WriteFileBytes(other, other_bytes));
    // A second script is opened so that the target belongs to another open document, not to the
    // one exported.
    ASSERT_NE(nullptr, GetDocManager()->CreateDocument(wxString::FromUTF8(other), wxDOC_SILENT));
    PumpEvents(50);
    const std::string link = m_folder + "/other.html";
    // A symbolic link named like an HTML page but pointing at the open script must be refused just
    // as the script itself is.
    ASSERT_EQ(0, ::symlink(other.c_str(), link.c_str()));
    // An untitled document's name is no file, even where it would name one.
    wxDocument* untitled = GetDocManager()->CreateDocument(wxString(), wxDOC_NEW);
    ASSERT_NE(nullptr, untitled);
    PumpEvents(50);

    // Exported from the first script, brought forward again.
    GetMainFrame()->ActivateDocument(view->GetDocument()->GetFilename());
    ASSERT_TRUE(WaitFor([view] { return GetMainFrame()->GetCurrentView() == view; }));
    for (const std::string& target : {other, link}) {
        SCOPED_TRACE(target);
        wxString message;
        wxTEST_DIALOG(Command(view, ID_EXPORT_HTML), ChooseExportPath(target),
                      ExpectMessage(wxID_OK, &message));
        EXPECT_TRUE(message.Contains("an open script")) << message;
        EXPECT_EQ(other_bytes, ReadFileBytes(other));
    }
    // With the working directory set to the folder, the untitled document's name, taken as a
    // relative path, names the very file chosen below; the export must still write it.
    const wxString cwd = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(wxString::FromUTF8(m_folder)));
    const std::string beside = m_folder + "/" + untitled->GetFilename().utf8_string();
    wxTEST_DIALOG(Command(view, ID_EXPORT_HTML), ChooseExportPath(beside));
    // The directory is restored before the check so that later tests resolve relative paths as
    // before.
    wxSetWorkingDirectory(cwd);
    EXPECT_EQ(view->GetDocumentHtml(), ReadFileBytes(beside));
}

TEST_F(PrintTest, ALargeScriptJustOpenedExportsWholeWhileTheLoopTurnsWithTheWindowsDisabled)
{
    // Blocks, comments, strings, variables and a line far longer than a
    // piece of lexing, well beyond what the window shows.
    std::string script = "; start\n";
    // Sections are appended until the text reaches 3 MiB (3 << 20, i.e. 3,145,728 bytes); right
    // after the 2001st section a single line of 300,000 x characters is added.
    for (int i = 0; script.size() < (3u << 20); ++i) {
        script += "Section \"s" + std::to_string(i) + "\"\n  StrCpy $0 \"a & <b> " +
                  std::to_string(i) + "\" ; note\n  DetailPrint $0\nSectionEnd\n";
        if (i == 2000)
            script += "!define LONG \"" + std::string(300000, 'x') + "\"\n";
    }
    OrvikTextEditView* view = OpenScript(script);
    ASSERT_NE(nullptr, view);
    OrvikTextEditCtrl* editor = view->GetEditor();
    // If the editor had already styled the whole text, the export would not have to lex anything
    // itself and the test would prove nothing.
    ASSERT_LT(editor->GetEndStyled(), editor->GetLength()) << "the test needs a script not lexed";

    // What a user would meet while the export runs.
    bool disabled_while_exporting = false;
    wxTimer watch;
    // Every 5 ms the timer notes whether an export is under way while the main frame is disabled;
    // it can only fire if the export keeps the event loop turning.
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (OrvikTextEditView::IsExporting() && !GetMainFrame()->IsEnabled())
            disabled_while_exporting = true;
    });
    watch.Start(5);
    const std::string target = m_folder + "/large.html";
    wxTEST_DIALOG(Command(view, ID_EXPORT_HTML), ChooseExportPath(target));
    watch.Stop();
    EXPECT_TRUE(disabled_while_exporting);
    // Afterwards the frame is enabled again and the export flag is clear.
    EXPECT_TRUE(GetMainFrame()->IsEnabled());
    EXPECT_FALSE(OrvikTextEditView::IsExporting());

    // The same page as from the whole text lexed anew in large blocks.
    const std::string exported = ReadFileBytes(target);
    // Clearing all styling and restarting it at 0 makes GetDocumentHtml lex the whole text anew,
    // which gives the reference page.
    editor->ClearDocumentStyle();
    editor->StartStyling(0);
    ASSERT_EQ(0, editor->GetEndStyled());
    const std::string page = view->GetDocumentHtml();
    // The first differing byte is reported with 80 bytes from each page to show where they part.
    const auto differ = std::mismatch(page.begin(), page.end(), exported.begin(), exported.end());
    EXPECT_TRUE(differ.first == page.end() && differ.second == exported.end())
        << "the pages part at byte " << differ.first - page.begin() << ": \""
        << page.substr(differ.first - page.begin(), 80) << "\" against \""
        << exported.substr(differ.second - exported.begin(), 80) << "\"";
}

// --- Preview and printing ----------------------------------------------------

TEST_F(PrintTest, PreviewOpensItsFrameWithThePages)
{
    OrvikTextEditView* view = OpenScript(LongScript());
    ASSERT_NE(nullptr, view);
    Command(view, wxID_PREVIEW);
    wxPreviewFrame* preview = nullptr;
    // Only a preview frame already shown on screen counts; it is searched for among the top-level
    // windows.
    ASSERT_TRUE(WaitFor([&preview] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* frame = dynamic_cast<wxPreviewFrame*>(window))
                if (frame->IsShownOnScreen())
                    preview = frame;
        return preview != nullptr;
    }));
    // This gives the preview time to lay out and paint its first page before sizes and pixels are
    // read.
    PumpEvents(300);
    auto* bar = FindChild<wxPreviewControlBar>(preview);
    auto* canvas = FindChild<wxPreviewCanvas>(preview);
    ASSERT_NE(nullptr, bar);
    ASSERT_NE(nullptr, canvas);
    EXPECT_EQ(1, bar->GetPrintPreview()->GetCurrentPage());
    EXPECT_GE(bar->GetPrintPreview()->GetMaxPage(), 2);
    // A print job, from the preview too, bears the document's name.
    EXPECT_EQ("setup.nsi", bar->GetPrintPreview()->GetPrintout()->GetTitle());
    EXPECT_EQ("setup.nsi", bar->GetPrintPreview()->GetPrintoutForPrinting()->GetTitle());
    // A window one can read a page in, on the screen, named once.
    EXPECT_EQ("Orvik Print Preview", preview->GetTitle());
    EXPECT_GE(preview->GetSize().x, 500);
    EXPECT_GE(preview->GetSize().y, 400);
    EXPECT_GE(canvas->GetSize().y, 300);
    // The whole frame must lie within the first display.
    EXPECT_TRUE(wxDisplay(0u).GetGeometry().Contains(preview->GetScreenRect()));

    // The first page shows on white paper with dark text on it.
    const std::string shot = TestFolder() + "/preview.png";
    // The screenshot is kept in the test folder for inspection; only the canvas's colours are
    // checked.
    ASSERT_TRUE(SaveScreenshot(preview, shot));
    const std::map<unsigned, int> colours = ScreenColours(canvas);
    // More than 10,000 pure white pixels stand for the paper.
    EXPECT_GT(colours.count(0xFFFFFF) ? colours.at(0xFFFFFF) : 0, 10000);
    int dark = 0;
    // A pixel counts as dark when each of its three channels is below 0x60.
    for (const auto& [colour, n] : colours)
        if ((colour >> 16 & 0xFF) < 0x60 && (colour >> 8 & 0xFF) < 0x60 && (colour & 0xFF) < 0x60)
            dark += n;
    EXPECT_GT(dark, 100);

    preview->Close(true);
    // The frame counts as gone only once it has left the list of top-level windows.
    EXPECT_TRUE(WaitFor([] {
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<wxPreviewFrame*>(window))
                return false;
        return true;
    }));
}

TEST_F(PrintTest, PrintingWritesPostScriptPagesWithHeaderAndFooter)
{
    OrvikTextEditView* view = OpenScript(LongScript());
    ASSERT_NE(nullptr, view);
    const std::string output = TestFolder() + "/printed.ps";
    {
        PostScriptPrinting postscript;
        OrvikHtmlPrinting* printing = GetMainFrame()->GetPrinting();
        ASSERT_NE(nullptr, printing);
        // Prompt_Never makes the print command print without any print dialog.
        printing->SetPromptMode(wxHtmlEasyPrinting::Prompt_Never);
        PrintToFile(view, output);
    }
    const std::string ps = ReadFileBytes(output);
    // Each page begins with a %%Page: comment and ends with showpage, so the two counts must
    // agree.
    const int count = CountOf(ps, "%%Page: ");
    EXPECT_GE(count, 2);
    EXPECT_EQ(count, CountOf(ps, "showpage"));
    // The header is the path as written; the footer counts the pages.
    EXPECT_EQ(count, CountOf(ps, "(" + m_script + ")"));
    // The footers must read 1/N up to N/N, in order and once each.
    EXPECT_EQ(EveryPageOf(count), PageFooters(ps));
}

TEST_F(PrintTest, PrintingWithTheDialogsDefaultsPrintsEveryPage)
{
    OrvikTextEditView* view = OpenScript(LongScript());
    ASSERT_NE(nullptr, view);

    // The GTK print dialog starts with what the printer hands it; it is not
    // shown here, as it would wait for a user.
    bool all_pages = false;
    // Under the GTK factory the dialog is answered Cancel, so nothing is printed; only whether it
    // starts with all pages selected is read.
    wxTEST_DIALOG(Command(view, wxID_PRINT),
                  LookAtPrintDialog(wxID_CANCEL, [&all_pages](wxPrintDialogData& data) {
                      all_pages = data.GetAllPages();
                  }));
    EXPECT_TRUE(all_pages);

    // The generic print dialog, confirmed with what it shows at first.
    const std::string output = TestFolder() + "/defaults.ps";
    {
        PostScriptPrinting postscript;
        // With no prompt mode set here, the print command is expected to go through the generic
        // dialog the PostScript factory uses, which is confirmed with its first values.
        wxTEST_DIALOG(PrintToFile(view, output),
                      LookAtPrintDialog(wxID_OK, [](wxPrintDialogData&) {}));
    }
    const std::string ps = ReadFileBytes(output);
    const int count = CountOf(ps, "%%Page: ");
    // With 151 lines the printout is expected to take at least three pages, and the footers must
    // show every one of them.
    EXPECT_GE(count, 3);
    EXPECT_EQ(EveryPageOf(count), PageFooters(ps));
}

TEST_F(PrintTest, PaperHoldsEveryCharacterOfLongLinesAndTabsToTheirStops)
{
    // With tab stops every 4 columns, a tab at column 0 spans four blanks and one at column 2
    // spans two.
    wxConfigBase::Get()->Write("/Preferences/TabSpacing", 4L);
    // A 314-character string line and a 203-character word with no break in it; both are wider
    // than a printed row.
    const std::string long_string = "DetailPrint \"" + std::string(300, 'x') + "\"";
    const std::string long_word = std::string(200, 'y') + "END";
    OrvikTextEditView* view = OpenScript(long_string + "\n\tNop\nab\tc\n" + long_word + "\n");
    ASSERT_NE(nullptr, view);
    const std::string output = TestFolder() + "/long.ps";
    {
        PostScriptPrinting postscript;
        GetMainFrame()->GetPrinting()->SetPromptMode(wxHtmlEasyPrinting::Prompt_Never);
        PrintToFile(view, output);
    }
    const std::string ps = ReadFileBytes(output);
    const std::vector<std::string> texts = DrawnTexts(ps);
    std::string joined;
    size_t longest = 0;
    int rows_of_x = 0;
    // The drawn texts are joined in order, so the rows a line was cut into read back as the whole
    // line.
    for (const std::string& text : texts) {
        joined += text;
        longest = std::max(longest, text.size());
        // Rows holding part of the x run are counted; at least three of them, and no drawn text of
        // 120 characters or more, show that the line was wrapped rather than cut off.
        rows_of_x += text.find("xxxx") != std::string::npos;
    }
    // Each line whole, in the rows it was cut into, after its number.
    EXPECT_NE(std::string::npos, joined.find("   1" + long_string + "   2")) << joined;
    EXPECT_NE(std::string::npos, joined.find("   4" + long_word)) << joined;
    EXPECT_GE(rows_of_x, 3);
    EXPECT_LT(longest, 120u);
    // A tab stands for the blanks to its stop, wherever it is.
    EXPECT_NE(std::string::npos, joined.find("   2    Nop   3ab  c   4")) << joined;
}

TEST_F(PrintTest, PagesShowTheEditorsColoursWithNothingStored)
{
    // With the stored colours removed, both the editor and the page fall back to their defaults.
    wxConfigBase::Get()->DeleteGroup("/Preferences/Colors");
    OrvikTextEditView* view = OpenScript("; note\nName \"x\"\nSection a\nSectionEnd\n");
    ASSERT_NE(nullptr, view);
    OrvikTextEditCtrl* editor = view->GetEditor();
    // One colour for each style, on the screen as on paper.
    const wxArrayString page = PageStyleColours(wxConfigBase::Get());
    for (int style = 0; style <= 18; ++style)
        EXPECT_EQ(editor->StyleGetForeground(style), wxColour(page[style])) << style;
    EXPECT_EQ(editor->StyleGetForeground(wxSTC_STYLE_LINENUMBER), wxColour(page[33]));
    // The default comment colour, #006633, is the one the page and the printout are then checked
    // for.
    EXPECT_EQ("#006633", page[wxSTC_NSIS_COMMENT]);

    const std::string html = view->GetDocumentHtml();
    EXPECT_NE(std::string::npos, html.find("<font color=\"#006633\">;&nbsp;note</font>")) << html;
    EXPECT_NE(std::string::npos, html.find("<font color=\"#0033CC\">Name</font>")) << html;

    const std::string output = TestFolder() + "/colours.ps";
    {
        PostScriptPrinting postscript;
        GetMainFrame()->GetPrinting()->SetPromptMode(wxHtmlEasyPrinting::Prompt_Never);
        PrintToFile(view, output);
    }
    const std::string ps = ReadFileBytes(output);
    // #006633 and #0033CC.
    EXPECT_NE(std::string::npos, ps.find("0.000000 0.400000 0.200000 setrgbcolor\n(; note)"));
    EXPECT_NE(std::string::npos, ps.find("0.000000 0.200000 0.800000 setrgbcolor\n(Name)"));
}

} // namespace

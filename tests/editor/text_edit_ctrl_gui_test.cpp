// The editor control under Xvfb: its set-up from the preferences, the NSIS
// lexer's colours and folds on real scripts, and call tips while typing.
#include "app/app.h"
#include "app/frame.h"
#include "common/command_ids.h"
#include "compiler/compile_plate.h"
#include "editor/child_frame.h"
#include "editor/doc_manager.h"
#include "editor/editor_setup.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_document.h"
#include "editor/text_edit_view.h"
#include "platform/config_store.h"
#include "prefs/preference_keys.h"
#include "prefs/style_table.h"

#include "support/program_test.h"
#include "support/test_env.h"

#include <wx/config.h>
#include <wx/frame.h>
#include <wx/modalhook.h>

#include <gtk/gtk.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using orvik_test::ClickAndWaitFor;
using orvik_test::PumpEvents;
using orvik_test::TestFolder;
using orvik_test::WaitFor;

// The NSIS example scripts from the nsis-doc package. Tests that need them skip when they are not
// installed.
const std::string kExamples = "/usr/share/doc/nsis/Examples/";

bool HaveExamples()
{
    // Both the example1 and primes scripts must be present; the other tests open example2 without
    // checking for it.
    return wxFileName::FileExists(kExamples + "example1.nsi") &&
           wxFileName::FileExists(kExamples + "primes.nsi");
}

// How often each colour (0xRRGGBB) shows in a rectangle of the window, as
// the screen shows it. Read from the X server: a wxScreenDC blit returns what
// the screen held at the window's first paint.
std::map<unsigned, int> ScreenColours(wxWindow* window, const wxRect& rect)
{
    // Refresh and Update force a repaint, and pumping events lets it reach the screen before the
    // pixels are read.
    window->Refresh();
    window->Update();
    PumpEvents(100);
    const wxPoint origin = window->ClientToScreen(rect.GetTopLeft());
    std::map<unsigned, int> counts;
    // Reads the root window at the rectangle's screen position, so anything drawn over the editor
    // there is counted too.
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), origin.x,
                                                   origin.y, rect.width, rect.height);
    // With no pixbuf the map is empty, and every colour the tests look up then counts as zero.
    if (!pixbuf)
        return counts;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
            // Rows are stepped by the row stride, which can be larger than width × channels. Only
            // the first three channels are read, so an alpha channel is ignored.
            const guchar* p = pixels + y * stride + x * channels;
            ++counts[static_cast<unsigned>(p[0] << 16 | p[1] << 8 | p[2])];
        }
    }
    g_object_unref(pixbuf);
    return counts;
}

// The fold margin beside a line.
wxRect FoldMarginOfLine(wxStyledTextCtrl* editor, int line)
{
    // The fold margin is margin 2, drawn after margins 0 and 1. It is as high as the line,
    // starting at the top of the line's first position.
    const int x = editor->GetMarginWidth(0) + editor->GetMarginWidth(1);
    const int y = editor->PointFromPosition(editor->PositionFromLine(line)).y;
    return wxRect(x, y, editor->GetMarginWidth(2), editor->TextHeight(line));
}

// Checks shared by every freshly set-up editor with the default preferences.
void ExpectDefaultSetUp(OrvikTextEditCtrl* editor)
{
    EXPECT_EQ(43, editor->GetLexer());
    EXPECT_EQ(wxSTC_MARGIN_NUMBER, editor->GetMarginType(1));
    EXPECT_EQ(wxSTC_MARGIN_SYMBOL, editor->GetMarginType(2));
    EXPECT_EQ(16, editor->GetMarginWidth(2));
    // Bits 25 to 31 are set, so margin 2 shows the seven fold markers checked below.
    EXPECT_EQ(static_cast<int>(0xFE000000u), editor->GetMarginMask(2));
    EXPECT_TRUE(editor->GetMarginSensitive(2));
    EXPECT_EQ("1", editor->GetProperty("fold"));
    EXPECT_EQ("1", editor->GetProperty("fold.at.else"));
    EXPECT_EQ("1", editor->GetProperty("nsis.foldutilcmd"));
    EXPECT_EQ("1", editor->GetProperty("nsis.uservars"));
    EXPECT_EQ("0", editor->GetProperty("nsis.ignorecase"));

    const struct {
        int marker;
        int symbol;
    } markers[] = {
        {25, wxSTC_MARK_BOXPLUSCONNECTED},
        {26, wxSTC_MARK_BOXMINUSCONNECTED},
        {27, wxSTC_MARK_TCORNER},
        {28, wxSTC_MARK_LCORNER},
        {29, wxSTC_MARK_VLINE},
        {30, wxSTC_MARK_BOXPLUS},
        {31, wxSTC_MARK_BOXMINUS},
    };
    for (const auto& m : markers)
        EXPECT_EQ(m.symbol, editor->GetMarkerSymbolDefined(m.marker)) << "marker " << m.marker;

    // The face wx gives a 10-point font of the modern family; every checked style must use it.
    const wxString fixed_face = wxFont(wxFontInfo(10).Family(wxFONTFAMILY_MODERN)).GetFaceName();
    for (int style : {0, 1, 5, 9, 17, 18, 32, 33, 37}) {
        SCOPED_TRACE(style);
        EXPECT_EQ(10, editor->StyleGetSize(style));
        EXPECT_EQ(fixed_face, editor->StyleGetFaceName(style));
        // Equal widths for "iiii" and "MMMM" show that each style's font is fixed-width.
        EXPECT_EQ(editor->TextWidth(style, "iiii"), editor->TextWidth(style, "MMMM"));
        EXPECT_FALSE(editor->StyleGetBold(style));
        EXPECT_FALSE(editor->StyleGetItalic(style));
        EXPECT_FALSE(editor->StyleGetUnderline(style));
    }
    EXPECT_EQ(2, editor->GetTabWidth());
    EXPECT_EQ(2, editor->GetIndent());
    EXPECT_EQ(wxSTC_IV_REAL, editor->GetIndentationGuides());
    EXPECT_TRUE(editor->GetTabIndents());
    EXPECT_TRUE(editor->GetBackSpaceUnIndents());
    EXPECT_FALSE(editor->GetCaretLineVisible());
    EXPECT_EQ(wxSTC_WRAP_NONE, editor->GetWrapMode());
    EXPECT_TRUE(editor->GetFolding());
    EXPECT_TRUE(editor->GetShowCallTips());
    EXPECT_TRUE(editor->GetNewLineIndenting());
    EXPECT_TRUE(editor->GetCommentFirstPos());
    EXPECT_EQ(";", editor->GetCommentChars());
    EXPECT_EQ(10, editor->GetFontSize());
    // The default style's text is black.
    EXPECT_EQ(wxColour(0, 0, 0), editor->StyleGetForeground(0));
}

// --- Without the program: an empty store -------------------------------------

class EditorOnEmptyStoreTest : public orvik_test::GuiTest {
protected:
    void SetUp() override
    {
        m_guard.Register();
        // The store is created before the control, so the control's set-up reads this store.
        CreateConfigStore();
        m_frame = new wxFrame(nullptr, wxID_ANY, "editor", wxPoint(40, 40), wxSize(500, 400));
        m_editor = new OrvikTextEditCtrl(nullptr, m_frame, wxDefaultPosition, wxDefaultSize,
                                         wxVSCROLL | wxHSCROLL);
        m_frame->Show();
        // The frame must be shown and active before the tests paint it or send input to it.
        ASSERT_TRUE(orvik_test::WaitUntilShownAndActive(m_frame));
    }

    void TearDown() override
    {
        // The base teardown runs before the guard is unregistered, so the guard is still in place
        // while the windows close.
        GuiTest::TearDown();
        m_guard.Unregister();
    }

    orvik_test::CancelUnexpectedDialogs m_guard;
    wxFrame* m_frame = nullptr;
    OrvikTextEditCtrl* m_editor = nullptr;
};

TEST_F(EditorOnEmptyStoreTest, DefaultsOfEveryPreference)
{
    // Without a keyword file nothing is coloured, so even the command at the start keeps the
    // default style.
    ExpectDefaultSetUp(m_editor);
    // Without a keyword file no list colours anything, not even commands.
    m_editor->SetText("MessageBox MB_OK \"$INSTDIR\"\n");
    m_editor->Colourise(0, -1);
    EXPECT_EQ(wxSTC_NSIS_DEFAULT, m_editor->GetStyleAt(0));
}

TEST_F(EditorOnEmptyStoreTest, LineNumberMarginFollowsTheLineCount)
{
    const struct {
        int lines;
        int width;
    } cases[] = {
        {1, 14},    {9, 14},    {10, 22},    {99, 22},    {100, 30},    {999, 30},
        {1000, 40}, {9999, 40}, {10000, 50}, {99999, 50}, {100000, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // N-1 line feeds make N lines, because the empty line after the last feed counts.
        m_editor->SetText(std::string(static_cast<size_t>(c.lines - 1), '\n'));
        ASSERT_EQ(c.lines, m_editor->GetLineCount());
        // The control keeps it up to date when idle.
        ASSERT_TRUE(WaitFor([this, &c] { return m_editor->GetMarginWidth(1) == c.width; }));
        EXPECT_EQ(LineNumberMarginWidth(10, c.lines), m_editor->GetMarginWidth(1));
    }

    // The 100000 lines from the last case are still there, so at 12 points the six-digit margin
    // goes from 60 to 72.
    wxConfigBase::Get()->Write(kPrefFontSize, 12L);
    m_editor->ApplyPreferences();
    EXPECT_TRUE(WaitFor([this] { return m_editor->GetMarginWidth(1) == 72; }));
    EXPECT_EQ(12, m_editor->StyleGetSize(wxSTC_STYLE_DEFAULT));
}

TEST_F(EditorOnEmptyStoreTest, FoldMarkersTakeTheirColoursFromEntry13)
{
    m_editor->SetText("Function f\n  Nop\nFunctionEnd\n");
    m_editor->Colourise(0, -1);
    ASSERT_TRUE(m_editor->GetFoldLevel(0) & wxSTC_FOLDLEVELHEADERFLAG);
    // The box of an open fold: outline and minus in the background colour,
    // filled with the foreground colour.
    std::map<unsigned, int> colours = ScreenColours(m_editor, FoldMarginOfLine(m_editor, 0));
    // Counts above five, not exact numbers, so the test does not depend on how many pixels the box
    // covers.
    EXPECT_GT(colours[0x000000], 5);
    EXPECT_GT(colours[0xFFFFFF], 5);

    wxConfigBase::Get()->Write(StyleForeKey(kStyleFoldMarkers), "#FF0000");
    wxConfigBase::Get()->Write(StyleBackKey(kStyleFoldMarkers), "#00FF00");
    m_editor->ApplyPreferences();
    colours = ScreenColours(m_editor, FoldMarginOfLine(m_editor, 0));
    EXPECT_GT(colours[0xFF0000], 5);
    EXPECT_GT(colours[0x00FF00], 5);
    // No black pixel left shows the margin was repainted in the new colours only.
    EXPECT_EQ(0, colours[0x000000]);
}

// The word-wrap preference reaches an editor only while it is empty. Once it holds text,
// ApplyPreferences keeps whatever mode it has, whether the preference is on or off.
TEST_F(EditorOnEmptyStoreTest, WordWrapOfThePreferencesReachesEmptyEditorsOnly)
{
    wxConfigBase::Get()->Write(kPrefOpenWordWrapped, 1L);
    m_editor->ApplyPreferences();
    EXPECT_EQ(wxSTC_WRAP_WORD, m_editor->GetWrapMode());

    m_editor->SetWrapMode(wxSTC_WRAP_NONE);
    m_editor->SetText("Name x\n");
    m_editor->ApplyPreferences();
    EXPECT_EQ(wxSTC_WRAP_NONE, m_editor->GetWrapMode());

    wxConfigBase::Get()->Write(kPrefOpenWordWrapped, 0L);
    m_editor->SetWrapMode(wxSTC_WRAP_WORD);
    m_editor->ApplyPreferences();
    EXPECT_EQ(wxSTC_WRAP_WORD, m_editor->GetWrapMode());
}

TEST_F(EditorOnEmptyStoreTest, TurningFoldingOffShowsEveryLine)
{
    m_editor->SetText("Function f\n  Nop\n  Nop\nFunctionEnd\nSection s\n  Nop\nSectionEnd\n");
    m_editor->CollapseAllFolds();
    ASSERT_FALSE(m_editor->GetLineVisible(1));
    ASSERT_FALSE(m_editor->GetLineVisible(5));

    wxConfigBase::Get()->Write(kPrefFolding, 0L);
    m_editor->ApplyPreferences();
    for (int line = 0; line < m_editor->GetLineCount(); ++line)
        EXPECT_TRUE(m_editor->GetLineVisible(line)) << line;
    EXPECT_TRUE(m_editor->GetFoldExpanded(0));
    EXPECT_TRUE(m_editor->GetFoldExpanded(4));
    EXPECT_EQ(0, m_editor->GetMarginWidth(2));
    EXPECT_FALSE(m_editor->GetFolding());

    // Fold on open has no effect while folding is off.
    const std::string path = TestFolder() + "/work/folded.nsi";
    ASSERT_TRUE(orvik_test::WriteFileBytes(path, "Function f\n  Nop\nFunctionEnd\n"));
    wxConfigBase::Get()->Write(kPrefFoldOnOpen, 1L);
    m_editor->ApplyPreferences();
    // With folding off, loading leaves the function's body visible even though fold on open is
    // set.
    ASSERT_TRUE(m_editor->LoadFile(wxString::FromUTF8(path)));
    EXPECT_TRUE(m_editor->GetLineVisible(1));

    wxConfigBase::Get()->Write(kPrefFolding, 1L);
    m_editor->ApplyPreferences();
    EXPECT_EQ(16, m_editor->GetMarginWidth(2));
    // With folding back on, the same file loads with its function collapsed, hiding both the body
    // and the FunctionEnd line.
    ASSERT_TRUE(m_editor->LoadFile(wxString::FromUTF8(path)));
    EXPECT_FALSE(m_editor->GetLineVisible(1));
    EXPECT_FALSE(m_editor->GetLineVisible(2));
}

TEST_F(EditorOnEmptyStoreTest, LineNumbersOffHidesTheMarginOfOpenAndNewEditors)
{
    // 14 is the one-digit width. Waiting for it makes sure the idle resize has run before the
    // preference turns the margin off.
    ASSERT_TRUE(WaitFor([this] { return m_editor->GetMarginWidth(1) == 14; }));
    wxConfigBase::Get()->Write(kPrefLineNumbers, 0L);
    m_editor->ApplyPreferences();
    // Two hundred one lines would need a three-digit margin if the numbers were still shown.
    m_editor->SetText(std::string(200, '\n'));
    PumpEvents(100);
    EXPECT_EQ(0, m_editor->GetMarginWidth(1));

    // A control made after the change must pick up the preference itself; it belongs to the frame,
    // which deletes it.
    auto* fresh = new OrvikTextEditCtrl(nullptr, m_frame, wxDefaultPosition, wxSize(100, 100),
                                        wxVSCROLL | wxHSCROLL);
    PumpEvents(100);
    EXPECT_EQ(0, fresh->GetMarginWidth(1));

    // Back on, the margin fits the lines there are.
    wxConfigBase::Get()->Write(kPrefLineNumbers, 1L);
    m_editor->ApplyPreferences();
    EXPECT_EQ(wxSTC_MARGIN_NUMBER, m_editor->GetMarginType(1));
    // The margin comes back at the width for the 201 lines the editor holds.
    EXPECT_EQ(LineNumberMarginWidth(10, 201), m_editor->GetMarginWidth(1));
}

// --- The program with its default settings -----------------------------------

class EditorTest : public orvik_test::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        m_guard.Register();
        // Every test in this fixture needs the running program with its main frame.
        ASSERT_NE(nullptr, Start());
    }

    void TearDown() override
    {
        ProgramTest::TearDown();
        m_guard.Unregister();
    }

    static bool CommandEnabled(OrvikTextEditCtrl* editor, int id)
    {
        // Enabled state as the command's update event reports it, as a menu or toolbar would ask
        // for it.
        return UpdateOf(editor, id).GetEnabled();
    }

    static int StyleOfWord(wxStyledTextCtrl* editor, const std::string& text,
                           const std::string& word)
    {
        // Replaces the whole text and lexes all of it, then reads the style at the first
        // occurrence of the word; the word must occur in the text.
        editor->SetText(wxString::FromUTF8(text));
        editor->Colourise(0, -1);
        return editor->GetStyleAt(static_cast<int>(text.find(word)));
    }

    orvik_test::CancelUnexpectedDialogs m_guard;
};

TEST_F(EditorTest, DefaultSettingsColourTheApiCommandsAndKeywordLists)
{
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    ExpectDefaultSetUp(editor);
    EXPECT_TRUE(WaitFor([editor] { return editor->GetMarginWidth(1) == 14; }));

    const struct {
        const char* text;
        const char* word;
        int style;
    } cases[] = {
        {"MessageBox MB_OK hi", "MessageBox", wxSTC_NSIS_FUNCTION},
        {"  WriteRegStr HKLM a b c", "WriteRegStr", wxSTC_NSIS_FUNCTION},
        {"messagebox MB_OK hi", "messagebox", wxSTC_NSIS_DEFAULT},
        {"StrCpy $R0 $INSTDIR", "$INSTDIR", wxSTC_NSIS_VARIABLE},
        {"; MessageBox", "MessageBox", wxSTC_NSIS_COMMENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.style, StyleOfWord(editor, c.text, c.word));
    }
}

TEST_F(EditorTest, IgnoreCaseLowerCasesEveryKeywordList)
{
    // The preference is written before the editor is made, and every list then matches in any
    // case, variables as well as commands.
    wxConfigBase::Get()->Write(kPrefStyleIgnoreCase, 1L);
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ("1", editor->GetProperty("nsis.ignorecase"));
    const struct {
        const char* text;
        const char* word;
        int style;
    } cases[] = {
        {"messagebox MB_OK hi", "messagebox", wxSTC_NSIS_FUNCTION},
        {"MESSAGEBOX MB_OK hi", "MESSAGEBOX", wxSTC_NSIS_FUNCTION},
        {"MessageBox MB_OK hi", "MessageBox", wxSTC_NSIS_FUNCTION},
        {"StrCpy $r0 $instdir", "$instdir", wxSTC_NSIS_VARIABLE},
        {"StrCpy $R0 $INSTDIR", "$INSTDIR", wxSTC_NSIS_VARIABLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.style, StyleOfWord(editor, c.text, c.word));
    }
}

TEST_F(EditorTest, OpenedFilesAreSetUpBeforeTheyLoad)
{
    // The wrap mode must be set before the file's text arrives, because the preference only
    // reaches empty editors.
    wxConfigBase::Get()->Write(kPrefOpenWordWrapped, 1L);
    const std::string path = TestFolder() + "/work/wrapped.nsi";
    ASSERT_TRUE(orvik_test::WriteFileBytes(path, "Name x\n"));
    OrvikTextEditCtrl* editor = OpenEditor(path);
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(wxSTC_WRAP_WORD, editor->GetWrapMode());
}

TEST_F(EditorTest, ExampleScriptsAreColouredByTheLexer)
{
    if (!HaveExamples())
        GTEST_SKIP() << "the NSIS examples (nsis-doc) are not installed";
    const struct {
        const char* file;
        // The style is read at the line's first non-blank character, so indented lines are checked
        // at their command, not at their leading blanks.
        const char* line; // the first line that begins so
        int style;
    } cases[] = {
        {"example1.nsi", "; example1.nsi", wxSTC_NSIS_COMMENT},
        {"example1.nsi", "Name \"Example1\"", wxSTC_NSIS_FUNCTION},
        {"example1.nsi", "Section \"\"", wxSTC_NSIS_SECTIONDEF},
        {"example1.nsi", "  ; Set output path", wxSTC_NSIS_COMMENT},
        {"example1.nsi", "SectionEnd", wxSTC_NSIS_SECTIONDEF},
        {"example2.nsi", "Section \"Example2 (required)\"", wxSTC_NSIS_SECTIONDEF},
        {"example2.nsi", "  SectionIn RO", wxSTC_NSIS_FUNCTION},
        {"example2.nsi", "InstallDir $PROGRAMFILES", wxSTC_NSIS_FUNCTION},
        {"primes.nsi", "Function DoPrimes", wxSTC_NSIS_FUNCTIONDEF},
        {"primes.nsi", "FunctionEnd", wxSTC_NSIS_FUNCTIONDEF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.line);
        OrvikTextEditCtrl* editor = OpenEditor(kExamples + c.file);
        ASSERT_NE(nullptr, editor);
        editor->Colourise(0, -1);
        int line = 0;
        // Finds the first line that starts with the case's text; finding none fails the assertion
        // below.
        while (line < editor->GetLineCount() && !editor->GetLine(line).StartsWith(c.line))
            ++line;
        ASSERT_LT(line, editor->GetLineCount());
        EXPECT_EQ(c.style, editor->GetStyleAt(editor->GetLineIndentPosition(line)));
    }
}

TEST_F(EditorTest, FunctionsFoldThroughFunctionEnd)
{
    if (!HaveExamples())
        GTEST_SKIP() << "the NSIS examples (nsis-doc) are not installed";
    OrvikTextEditCtrl* editor = OpenEditor(kExamples + "primes.nsi");
    ASSERT_NE(nullptr, editor);
    editor->Colourise(0, -1);
    constexpr int function = 34;
    constexpr int function_end = 69;
    ASSERT_TRUE(editor->GetLine(function).StartsWith("Function DoPrimes"));
    ASSERT_TRUE(editor->GetLine(function_end).StartsWith("FunctionEnd"));
    EXPECT_TRUE(editor->GetFoldLevel(function) & wxSTC_FOLDLEVELHEADERFLAG);
    // Passing -1 asks for the fold's last line, which must be the FunctionEnd line.
    EXPECT_EQ(function_end, editor->GetLastChild(function, -1));

    // A click in the fold margin beside the header folds it.
    editor->ScrollToLine(function);
    PumpEvents(50);
    // Computed at each click, because scrolling moves the line and its margin.
    const auto fold_button = [editor] {
        const wxRect margin = FoldMarginOfLine(editor, function);
        return wxPoint(margin.x + margin.width / 2, margin.y + margin.height / 2);
    };
    ASSERT_TRUE(
        ClickAndWaitFor(editor, fold_button, [editor] { return !editor->GetFoldExpanded(34); }));
    EXPECT_TRUE(editor->GetLineVisible(function));
    for (int line = function + 1; line <= function_end; ++line)
        EXPECT_FALSE(editor->GetLineVisible(line)) << line;
    // The line above the header is outside the fold and stays visible.
    EXPECT_TRUE(editor->GetLineVisible(function - 1));

    // Not so soon that the two clicks make a double click; the view may have
    // scrolled now that it is shorter, so the button is found again.
    PumpEvents(600);
    ASSERT_TRUE(
        ClickAndWaitFor(editor, fold_button, [editor] { return editor->GetFoldExpanded(34); }));
    EXPECT_TRUE(editor->GetLineVisible(function_end));
}

// Saved with carriage returns alone (an old Mac editor) or with every kind of
// line end mixed, a script folds where makensis ends its lines: the lexer's
// folder alone counts lines only at line feeds. Nothing but the paint lexes
// here, and the pointer clicks the fold margin.
TEST_F(EditorTest, FunctionsFoldThroughFunctionEndWhateverEndsTheLines)
{
    if (!HaveExamples())
        GTEST_SKIP() << "the NSIS examples (nsis-doc) are not installed";
    const std::string primes = orvik_test::ReadFileBytes(kExamples + "primes.nsi");
    const std::vector<orvik_test::LineEndForm>& forms = orvik_test::OtherLineEndForms();
    for (std::size_t i = 0; i < forms.size(); ++i) {
        SCOPED_TRACE(forms[i].name);
        // The example is rewritten with another kind of line end before it is saved and opened.
        const std::string script = orvik_test::WithLineEnds(primes, forms[i].ends);
        const std::string path = TestFolder() + "/work/line_ends" + std::to_string(i) + ".nsi";
        ASSERT_TRUE(orvik_test::WriteFileBytes(path, script));
        OrvikTextEditCtrl* editor = OpenEditor(path);
        ASSERT_NE(nullptr, editor);
        constexpr int function = 34;
        constexpr int function_end = 69;
        ASSERT_TRUE(editor->GetLine(function).StartsWith("Function DoPrimes"));
        ASSERT_TRUE(editor->GetLine(function_end).StartsWith("FunctionEnd"));
        editor->ScrollToLine(function);
        // There is no Colourise call here. The header flag appears only once painting has lexed
        // the visible lines, so the test waits for it.
        ASSERT_TRUE(WaitFor([editor] {
            return (editor->GetFoldLevel(function) & wxSTC_FOLDLEVELHEADERFLAG) != 0;
        }));

        const auto fold_button = [editor] {
            const wxRect margin = FoldMarginOfLine(editor, function);
            return wxPoint(margin.x + margin.width / 2, margin.y + margin.height / 2);
        };
        ASSERT_TRUE(ClickAndWaitFor(editor, fold_button,
                                    [editor] { return !editor->GetFoldExpanded(function); }));
        EXPECT_EQ(function_end, editor->GetLastChild(function, -1));
        for (int line = function + 1; line <= function_end; ++line)
            EXPECT_FALSE(editor->GetLineVisible(line)) << line;
        // Folding stops at FunctionEnd, so the next line stays visible.
        EXPECT_TRUE(editor->GetLineVisible(function_end + 1));

        PumpEvents(600);
        ASSERT_TRUE(ClickAndWaitFor(editor, fold_button,
                                    [editor] { return editor->GetFoldExpanded(function); }));
        EXPECT_TRUE(editor->GetLineVisible(function_end));
        // The file's bytes are as they came.
        EXPECT_EQ(script, editor->GetTextBytes());
    }
}

// --- Call tips ---------------------------------------------------------------

TEST_F(EditorTest, TypingACommandShowsItsTip)
{
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    wxUIActionSimulator sim;
    // The tip appears only when the typed word becomes a whole command: "MessageBo" shows none,
    // and the "x" that completes "MessageBox" does.
    sim.Text("MessageBo");
    ASSERT_TRUE(WaitFor([editor] { return editor->GetText() == "MessageBo"; }));
    PumpEvents(50);
    EXPECT_FALSE(editor->CallTipActive());
    sim.Text("x");
    ASSERT_TRUE(WaitFor([editor] { return editor->CallTipActive(); }));
    // The tip is anchored at the caret, just after the typed command.
    EXPECT_EQ(editor->GetCurrentPos(), editor->CallTipPosAtStart());

    // A left press in the editor cancels it.
    sim.MouseMove(editor->ClientToScreen(wxPoint(200, 150)));
    sim.MouseClick();
    EXPECT_TRUE(WaitFor([editor] { return !editor->CallTipActive(); }));
}

TEST_F(EditorTest, LettersOutsideCommandsShowNoTip)
{
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    wxUIActionSimulator sim;
    const struct {
        const char* before; // already in the editor
        const char* typed;
    } cases[] = {
        {"MessageBox ", "MB_OK"},
        {"MessageBox ", "M"},
        {"Name ", "a"},
        {"MessageBox MB_OK ", "\"Hello\""},
        {"; ", "MessageBox"},
        {"StrCpy $", "INSTDIR"},
        {"", "Unknown"},
        // Mid-line, where only the typed word is lexed again.
        {"DetailPrint \"", "MessageBox"},
        {"Nop ; ", "MessageBox"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + c.typed);
        // Cancelled between cases, so a tip left by one case cannot pass the next.
        editor->CancelCallTip();
        editor->SetText(c.before);
        // The caret goes to the end, so the typed text is added after the existing text.
        editor->GotoPos(editor->GetLength());
        sim.Text(c.typed);
        const wxString expected = wxString(c.before) + c.typed;
        ASSERT_TRUE(WaitFor([editor, &expected] { return editor->GetText() == expected; }));
        PumpEvents(50);
        EXPECT_FALSE(editor->CallTipActive());
    }
}

TEST_F(EditorTest, ShowCalltipCommandUsesTheCaretLine)
{
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    editor->SetText("Name x\n  MessageBox MB_OK \"hi\"\nStrCpy $0 1\n; comment\n");
    EXPECT_TRUE(CommandEnabled(editor, ID_SHOW_CALLTIP));

    // Position 15 of "  MessageBox MB_OK" lies inside MB_OK, yet the line's command gives the tip,
    // placed at the caret.
    editor->GotoPos(editor->PositionFromLine(1) + 15);
    Command(editor, ID_SHOW_CALLTIP);
    EXPECT_TRUE(editor->CallTipActive());
    EXPECT_EQ(editor->GetCurrentPos(), editor->CallTipPosAtStart());

    // A line without a command leaves a shown tip alone.
    editor->GotoPos(editor->PositionFromLine(3) + 2);
    Command(editor, ID_SHOW_CALLTIP);
    EXPECT_TRUE(editor->CallTipActive());
    editor->CancelCallTip();
    // With the tip cancelled first, the comment line shows no tip.
    Command(editor, ID_SHOW_CALLTIP);
    EXPECT_FALSE(editor->CallTipActive());

    // The tip follows the line the caret is on.
    editor->GotoPos(editor->PositionFromLine(2));
    Command(editor, ID_SHOW_CALLTIP);
    EXPECT_TRUE(editor->CallTipActive());
    // On the StrCpy line the tip starts at the caret, which here is the start of the line.
    EXPECT_EQ(editor->PositionFromLine(2), editor->CallTipPosAtStart());

    // Focus moving away cancels it.
    GetMainFrame()->GetCompilePlate()->GetTextCtrl()->SetFocus();
    EXPECT_TRUE(WaitFor([editor] { return !editor->CallTipActive(); }));
}

TEST_F(EditorTest, CallTipsOffShowNone)
{
    wxConfigBase::Get()->Write(kPrefShowCallTips, 0L);
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    // With call tips off the command is disabled, and typing a whole command shows nothing.
    EXPECT_FALSE(CommandEnabled(editor, ID_SHOW_CALLTIP));
    wxUIActionSimulator sim;
    sim.Text("MessageBox");
    ASSERT_TRUE(WaitFor([editor] { return editor->GetText() == "MessageBox"; }));
    PumpEvents(50);
    EXPECT_FALSE(editor->CallTipActive());
}

TEST_F(EditorTest, TipOfAnEntryWithContinuationLines)
{
    std::vector<std::string> api;
    // Reads data/nsis.api from the test sources, one entry per line. Lines that start with a blank
    // continue the entry before them.
    std::ifstream in(std::string(ORVIK_TEST_SOURCE_DIR) + "/data/nsis.api");
    for (std::string line; std::getline(in, line);)
        api.push_back(line);
    size_t first = 0;
    // The entry is the first line that starts with "MessageBox " followed by a space.
    while (first < api.size() && api[first].rfind("MessageBox ", 0) != 0)
        ++first;
    ASSERT_LT(first + 3, api.size());

    // The second continuation line breaks before its MB_ICONEXCLAMATION.
    const std::string& flags = api[first + 2];
    const size_t cut = flags.find("MB_ICONEXCLAMATION");
    ASSERT_NE(std::string::npos, cut);
    // The expected tip joins the entry's four lines with line feeds and breaks the third one at
    // MB_ICONEXCLAMATION.
    const std::string expected = api[first] + "\n" + api[first + 1] + "\n" + flags.substr(0, cut) +
                                 "\n" + flags.substr(cut) + "\n" + api[first + 3];
    // The entry has exactly three continuation lines: the third line after it starts with a blank
    // and the fourth does not.
    ASSERT_EQ(' ', api[first + 3][0]);
    ASSERT_NE(' ', api[first + 4][0]);

    OrvikFrame* frame = GetMainFrame();
    const int entry = frame->FindApiEntry("MessageBox");
    ASSERT_GE(entry, 0);
    // The entry's index must be found first; the tip then comes from that index, as UTF-8.
    EXPECT_EQ(expected, frame->GetCallTip(entry).utf8_string());
}

} // namespace

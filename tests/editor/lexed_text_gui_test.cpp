// The copy of a script that the NSIS lexer folds when carriage returns alone
// end some of its lines: it follows every edit of the editor byte for byte,
// and its fold levels are the editor's.
#include "editor/lexed_text.h"

#include "common/string_utils.h"
#include "support/gui_test.h"
#include "support/outline_check.h"

#include <wx/frame.h>
#include <wx/stc/stc.h>

#include <iterator>
#include <memory>
#include <string>

namespace {

class LexedTextTest : public orvik_test::GuiTest {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "lexed text");
        m_editor = NewEditor();
        m_text = std::make_unique<OrvikLexedText>(m_editor);
        m_editor->Bind(wxEVT_STC_MODIFIED, [this](wxStyledTextEvent& event) {
            m_text->OnModified(event);
            event.Skip();
        });
    }

    void TearDown() override
    {
        m_text.reset();
        GuiTest::TearDown();
    }

    wxStyledTextCtrl* NewEditor()
    {
        auto* editor = new wxStyledTextCtrl(m_frame, wxID_ANY);
        orvik_test::SetUpNsisLexer(editor);
        return editor;
    }

    static std::string Bytes(wxStyledTextCtrl* editor)
    {
        const wxCharBuffer bytes = editor->GetTextRaw();
        return std::string(bytes.data(), bytes.length());
    }

    // What the copy must hold.
    std::string Expected() const
    {
        std::string bytes = Bytes(m_editor);
        LoneCarriageReturnsToLineFeeds(bytes, '\0');
        return bytes;
    }

    wxFrame* m_frame = nullptr;
    wxStyledTextCtrl* m_editor = nullptr;
    std::unique_ptr<OrvikLexedText> m_text;
};

} // namespace

// Typing, deleting and undoing around line ends of every kind: the copy is
// made once a carriage return stands alone, and then holds the editor's text
// with each carriage return alone as a line feed.
TEST_F(LexedTextTest, CopyFollowsEveryEditAndUndo)
{
    const char* const kFragments[] = {
        "\r", "\n", "\r\n", "x", "Section s\r", "\n\r", "SectionEnd\r\n", "/*\r", "*/"};
    m_editor->AddTextRaw("Function f\nFunctionEnd\n");
    m_text->Reload();
    EXPECT_FALSE(m_text->HasCopy());
    EXPECT_EQ(m_editor, m_text->GetLexed());

    orvik_test::OutlineChoices choices(44);
    for (int edit = 0; edit < 400 && !HasFailure(); ++edit) {
        const int length = m_editor->GetLength();
        const int at = choices.Below(length + 1);
        const int kind = choices.Below(4);
        if (kind == 0 && length > 0) {
            m_editor->DeleteRange(at == length ? at - 1 : at,
                                  std::min(1 + choices.Below(3), length - std::max(at - 1, 0)));
        } else if (kind == 1 && m_editor->CanUndo()) {
            m_editor->Undo();
        } else {
            m_editor->InsertTextRaw(
                at, kFragments[choices.Below(static_cast<int>(std::size(kFragments)))]);
        }
        const std::string bytes = Bytes(m_editor);
        SCOPED_TRACE(testing::PrintToString(bytes));
        if (HasLoneCarriageReturn(bytes, '\0')) {
            ASSERT_TRUE(m_text->HasCopy());
        }
        if (m_text->HasCopy()) {
            ASSERT_EQ(Expected(), Bytes(m_text->GetLexed()));
            EXPECT_EQ(m_editor->GetLineCount(), m_text->GetLexed()->GetLineCount());
        }
    }
    EXPECT_TRUE(m_text->HasCopy());
}

// A script loaded with carriage returns alone folds line by line: the
// editor's levels are those of the same script with line feeds; the editor's
// own folder, which would set the levels of other lines, is off meanwhile. A
// load without them drops the copy and gives the editor its folder back.
TEST_F(LexedTextTest, LevelsOfTheCopyAreTheEditorsLineForLine)
{
    const std::string with_line_feeds = "!define A 1\n/* block\ncomment */\nSection \"s\"\n"
                                        "  DetailPrint \"a\"\nSectionEnd\nFunction f\n!ifdef X\n"
                                        "!else\n!endif\nFunctionEnd\n";
    wxStyledTextCtrl* measure = NewEditor();
    measure->AddTextRaw(with_line_feeds.data(), static_cast<int>(with_line_feeds.size()));
    measure->Colourise(0, -1);

    std::string script = with_line_feeds;
    for (char& ch : script)
        ch = ch == '\n' ? '\r' : ch;
    const int mask = m_editor->GetModEventMask();
    m_editor->SetModEventMask(0);
    m_editor->AddTextRaw(script.data(), static_cast<int>(script.size()));
    m_editor->SetModEventMask(mask);
    const unsigned generation = m_text->GetGeneration();
    m_text->Reload();
    ASSERT_TRUE(m_text->HasCopy());
    EXPECT_NE(generation, m_text->GetGeneration());
    EXPECT_EQ("0", m_editor->GetProperty("fold"));

    // Lexed as the editor's paint does, from where the lexed text ends.
    m_text->LexThrough(m_editor->PositionFromLine(4));
    m_text->LexThrough(m_editor->GetLength());
    ASSERT_EQ(measure->GetLineCount(), m_editor->GetLineCount());
    for (int line = 0; line + 1 < measure->GetLineCount(); ++line)
        EXPECT_EQ(measure->GetFoldLevel(line), m_editor->GetFoldLevel(line)) << line;
    EXPECT_EQ(script, Bytes(m_editor));

    m_editor->SetModEventMask(0);
    m_editor->SetText("Section s\nSectionEnd\n");
    m_editor->SetModEventMask(wxSTC_MODEVENTMASKALL);
    m_text->Reload();
    EXPECT_FALSE(m_text->HasCopy());
    EXPECT_EQ("1", m_editor->GetProperty("fold"));
    m_editor->Colourise(0, -1);
    EXPECT_TRUE(m_editor->GetFoldLevel(0) & wxSTC_FOLDLEVELHEADERFLAG);
}

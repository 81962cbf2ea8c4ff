// The keyword file's words, given to the NSIS lexer the way the editor gives
// them, colour exactly the words they name.
#include "common/ini_file.h"

#include "support/gui_test.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/stc/stc.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Splits on whitespace the way istream >> does, so runs of blanks, tabs or line ends give no empty
// words.
std::vector<std::string> Words(const std::string& list)
{
    std::vector<std::string> words;
    std::istringstream in(list);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

class WordFileLexing : public orvik_test::GuiTest {};

} // namespace

TEST_F(WordFileLexing, EveryWordTakesTheStyleOfItsList)
{
    OrvikIniFile file;
    ASSERT_TRUE(file.Load(std::string(ORVIK_TEST_SOURCE_DIR) + "/data/wordfile.owf"));

    // The editor is a child of the frame, so destroying the frame at the end takes the editor with
    // it.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "lexer");
    auto* editor = new wxStyledTextCtrl(frame, wxID_ANY);
    editor->SetLexer(wxSTC_LEX_NSIS);

    const struct {
        int list;
        const char* key;
        int style;
    } lists[] = {
        {1, "Variables", wxSTC_NSIS_VARIABLE},
        {2, "Labels", wxSTC_NSIS_LABEL},
        {3, "User", wxSTC_NSIS_USERDEFINED},
    };
    // All three keyword sets are loaded before any word is checked, so each list is checked with
    // the others also in place. Each set is given under the index the table pairs with its style.
    for (const auto& list : lists)
        editor->SetKeyWords(list.list, file.GetValue("KeyWords", list.key));

    for (const auto& list : lists) {
        SCOPED_TRACE(list.key);
        // The string escapes ($$, $\r, ...) are listed for completeness; the
        // lexer ends a word at their second character, so they never match.
        std::vector<std::string> words;
        for (const std::string& word : Words(file.GetValue("KeyWords", list.key)))
            if (word != "$$" && word.rfind("$\\", 0) != 0)
                words.push_back(word);
        ASSERT_FALSE(words.empty());

        // One word per line, so line n starts with words[n], and its first and last characters can
        // be located from the line's start and the word's length.
        std::string text;
        for (const std::string& word : words)
            text += word + "\n";
        editor->SetText(text);
        editor->Colourise(0, -1);
        for (size_t line = 0; line < words.size(); ++line) {
            const int start = editor->PositionFromLine(static_cast<int>(line));
            // The word's last character: "$R0" starting at 0 ends at 0 + 3 - 1 = 2.
            const int end = start + static_cast<int>(words[line].size()) - 1;
            EXPECT_EQ(editor->GetStyleAt(start), list.style) << words[line];
            EXPECT_EQ(editor->GetStyleAt(end), list.style) << words[line];
        }
    }

    // Words as scripts write them, so a list word spelt differently (without
    // its "$", say) shows here.
    const struct {
        const char* line;
        const char* word;
        int style;
    } uses[] = {
        {"StrCpy $R0 $INSTDIR", "$R0", wxSTC_NSIS_VARIABLE},
        {"StrCpy $R0 $INSTDIR", "$INSTDIR", wxSTC_NSIS_VARIABLE},
        {"SetShellVarContext all\nCreateDirectory $SMPROGRAMS", "$SMPROGRAMS", wxSTC_NSIS_VARIABLE},
        {"Function .onInit", ".onInit", wxSTC_NSIS_LABEL},
        {"Function un.onUninstSuccess", "un.onUninstSuccess", wxSTC_NSIS_LABEL},
        {"!insertmacro MUI_PAGE_WELCOME", "MUI_PAGE_WELCOME", wxSTC_NSIS_USERDEFINED},
        {"!define MUI_ABORTWARNING", "MUI_ABORTWARNING", wxSTC_NSIS_USERDEFINED},
    };
    for (const auto& use : uses) {
        SCOPED_TRACE(use.line);
        const std::string line = use.line;
        editor->SetText(line);
        editor->Colourise(0, -1);
        // The word's first occurrence in the line: in "StrCpy $R0 $INSTDIR", "$R0" is found at 7,
        // after the seven characters of "StrCpy ".
        const int at = static_cast<int>(line.find(use.word));
        EXPECT_EQ(editor->GetStyleAt(at), use.style);
        EXPECT_EQ(editor->GetStyleAt(at + static_cast<int>(std::string(use.word).size()) - 1),
                  use.style);
    }
    // Destroy frees the frame and the editor inside it.
    frame->Destroy();
}

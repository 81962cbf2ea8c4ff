/*
 * Text rules for the editor's commands that work on lines and fold levels handed in through
 * callbacks, so none of them touches a control. LabelBlockAround finds the [first, end) range of
 * lines around a caret line, and GetBlockLabels collects the labels in that range as a ";"-joined
 * list. Goto pairs ParseGotoLine with GotoTargetLine, and the function wizard's insert pairs
 * ExpandFileList with BuildInsertText and LineEnd.
 */
#include "editor/editing_commands.h"

#include "common/script_tokenizer.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// Names kept in a list for exact membership: a name that merely occurs inside
// an earlier one (".onInit" in "un.onInit") must still be listed.
class NameList {
public:
    void Add(const wxString& name)
    {
        if (std::find(m_names.begin(), m_names.end(), name) == m_names.end())
            m_names.push_back(name);
    }

    wxString Joined() const
    {
        wxString result;
        // Every name, the last included, is followed by ";": no names give an empty string, and
        // adding "a", "b", "a" gives "a;b;".
        for (const wxString& name : m_names)
            result << name << wxS(';');
        return result;
    }

private:
    std::vector<wxString> m_names;
};

} // namespace

std::string_view LeadingIndentation(std::string_view line)
{
    // For an all-blank line find_first_not_of gives npos, so min caps it at the size and the whole
    // line is returned.
    return line.substr(0, std::min(line.find_first_not_of(" \t"), line.size()));
}

std::string ToggleCommentInLine(std::string_view line, std::string_view comment_chars,
                                bool first_column)
{
    std::string result(line);
    if (comment_chars.empty())
        return result;
    const std::size_t column = first_column ? 0 : LeadingIndentation(line).size();
    // An empty or all-blank line has nothing to remove, so it gains the characters at its end.
    // With ";" and first_column off, "  ;x" becomes "  x" and "  x" becomes "  ;x".
    if (column < line.size() && line.substr(column).starts_with(comment_chars))
        result.erase(column, comment_chars.size());
    else
        result.insert(column, comment_chars);
    return result;
}

OrvikBlockWord ClassifyBlockWord(std::string_view line_text)
{
    // Trimmed as wxString::Trim does: blanks, tabs and line ends.
    std::string_view word = line_text;
    word.remove_prefix(std::min(word.find_first_not_of(" \t\r\n\v\f"), word.size()));
    // The word ends at the first blank, tab or line end, so "Section Main" reads as "Section". The
    // match is case-sensitive, so "section" is None.
    word = word.substr(0, word.find_first_of(" \t\r\n"));

    static const char* const kOpeners[] = {"Function", "Section", "SubSection",
                                           "!macro",   "!ifdef",  "!ifndef"};
    static const char* const kClosers[] = {"FunctionEnd", "SectionEnd", "SubSectionEnd",
                                           "!macroend", "!endif"};
    for (const char* opener : kOpeners) {
        if (word == opener)
            return OrvikBlockWord::Opener;
    }
    for (const char* closer : kClosers) {
        if (word == closer)
            return OrvikBlockWord::Closer;
    }
    return OrvikBlockWord::None;
}

int FindBlockStart(int line, const std::function<int(int)>& fold_level)
{
    const int level = fold_level(line);
    while (level > 0 && line > 0) {
        if (fold_level(line - 1) < level)
            break;
        --line;
    }
    return line;
}

bool IsFoldCommandHeader(int level, int previous_level)
{
    return level > previous_level;
}

bool CollapsesInSectionsAndFunctions(const wxString& line_text)
{
    const wxString word = GetNsisLineToken(line_text, 0).Lower();
    return word == wxS("section") || word == wxS("function");
}

namespace {

enum class OrvikLabelBlockWord { kNone, kOpens, kCloses, kOther, kMacro, kMacroEnd };

// How the first word of a line bounds a block that holds labels. Only a
// function, a section and a macro hold instructions; any other block word
// means the line stands outside them.
OrvikLabelBlockWord LabelBlockWord(std::string_view line)
{
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    const std::string_view word = line.substr(0, line.find_first_of(" \t\r\n"));
    // The longest listed word, "sectiongroupend", has 15 bytes, so a longer word is rejected
    // before the lowered copy is made. Lowering is ASCII only.
    if (word.empty() || word.size() > 15)
        return OrvikLabelBlockWord::kNone;
    std::string lower(word);
    for (char& ch : lower)
        ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    if (lower == "function" || lower == "section")
        return OrvikLabelBlockWord::kOpens;
    if (lower == "functionend" || lower == "sectionend")
        return OrvikLabelBlockWord::kCloses;
    if (lower == "!macro")
        return OrvikLabelBlockWord::kMacro;
    if (lower == "!macroend")
        return OrvikLabelBlockWord::kMacroEnd;
    if (lower == "sectiongroup" || lower == "sectiongroupend" || lower == "subsection" ||
        lower == "subsectionend" || lower == "pageex" || lower == "pageexend")
        return OrvikLabelBlockWord::kOther;
    return OrvikLabelBlockWord::kNone;
}

} // namespace

std::pair<int, int> LabelBlockAround(int line, int line_count,
                                     const std::function<std::string_view(int)>& line_bytes)
{
    using Word = OrvikLabelBlockWord;
    line = std::clamp(line, 0, std::max(line_count, 0));
    // Up to the line that opens the block; a macro's own lines are a block
    // of their own, passed over from its end.
    int first = -1;
    bool in_macro = false;
    for (int l = line - 1; l >= 0 && first < 0; --l) {
        const Word word = LabelBlockWord(line_bytes(l));
        // Going upward, a macro's end is met before its !macro, and every line up to that !macro
        // is skipped.
        if (in_macro) {
            in_macro = word != Word::kMacro;
            continue;
        }
        if (word == Word::kMacroEnd)
            in_macro = true;
        else if (word == Word::kOpens || word == Word::kMacro)
            first = l + 1;
        else if (word != Word::kNone)
            return {0, 0};
    }
    if (first < 0)
        return {0, 0};
    const bool macro = LabelBlockWord(line_bytes(first - 1)) == Word::kMacro;
    // Down to its end, or to the next block's start when it is left open.
    int end = line;
    in_macro = false;
    for (; end < line_count; ++end) {
        const Word word = LabelBlockWord(line_bytes(end));
        if (in_macro) {
            in_macro = word != Word::kMacroEnd;
            continue;
        }
        // Inside a Function or Section, a nested macro definition is skipped whole. Inside a
        // macro, another !macro ends the range as an opener does.
        if (word == Word::kMacro && !macro)
            in_macro = true;
        else if (word == (macro ? Word::kMacroEnd : Word::kCloses) || word == Word::kOpens ||
                 word == Word::kOther || (macro && word == Word::kMacro))
            break;
    }
    return {first, end};
}

bool IsLabelText(const wxString& text)
{
    // "loop" passes; "2nd", "$var", "!x" and "a b" fail.
    if (text.empty() || text.find(wxS(' ')) != wxString::npos)
        return false;
    const wxUniChar first = text[0];
    if (first >= wxS('0') && first <= wxS('9'))
        return false;
    return wxString(wxS("-+!$'`\";#")).find(first) == wxString::npos;
}

wxString GetBlockLabels(int start_line, int end_line, const std::function<wxString(int)>& line_text)
{
    NameList labels;
    for (int line = start_line; line < end_line; ++line) {
        // Only the first colon of a line counts: the scan moves on to the next line.
        const wxString text = line_text(line);
        const std::size_t colon = text.find(wxS(':'));
        if (colon == wxString::npos)
            continue;
        wxString label = text.Left(colon);
        // Only leading blanks are trimmed and text after the colon is ignored, so "  done: Pop $0"
        // yields "done", while "done :" is rejected for its space.
        label.Trim(false);
        if (IsLabelText(label))
            labels.Add(label);
    }
    return labels.Joined();
}

std::optional<int> ParseGotoLine(const wxString& text)
{
    long long number = 0;
    for (wxUniChar c : text) {
        if (c < wxS('0') || c > wxS('9'))
            return std::nullopt;
        // Past INT_MAX the value stops growing, so a long digit string cannot overflow and ends as
        // INT_MAX, though every character is still checked.
        if (number <= INT_MAX)
            number = number * 10 + (c.GetValue() - '0');
    }
    return static_cast<int>(std::min<long long>(number, INT_MAX));
}

int GotoTargetLine(int number, int line_count)
{
    const long long last = std::max(line_count - 1, 0);
    return static_cast<int>(std::clamp(static_cast<long long>(number) - 1, 0LL, last));
}

wxString LineEnd(int eol_mode)
{
    switch (eol_mode) {
    case 1:
        return wxS("\r");
    case 2:
        return wxS("\n");
    default:
        return wxS("\r\n");
    }
}

wxArrayString ExpandFileList(const wxString& command_text, const wxArrayString& files)
{
    wxArrayString lines;
    // Only the quoted form turns expansion on; Replace then swaps every bare %FILE% (the quotes
    // stay) for each file's QuotedPathText. An empty file list then gives no lines.
    if (command_text.find(wxS("\"%FILE%\"")) == wxString::npos) {
        lines.Add(command_text);
        return lines;
    }
    for (const wxString& file : files) {
        wxString line = command_text;
        line.Replace(wxS("%FILE%"), QuotedPathText(file), true);
        lines.Add(line);
    }
    return lines;
}

wxString BuildInsertText(const wxString& indentation, const wxArrayString& lines,
                         const wxString& line_end)
{
    if (lines.empty())
        return indentation;
    wxString text;
    // Each line, the last included, gets the line end: "\t" with "a", "b" and "\r\n" gives
    // "\ta\r\n\tb\r\n".
    for (const wxString& line : lines)
        text << indentation << line << line_end;
    return text;
}

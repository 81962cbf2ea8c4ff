#include "designplate/section_outline.h"

#include "common/script_tokenizer.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace {

// The words of a line as GetNsisLineToken splits it, parsed once; none when
// the line does not parse.
std::vector<wxString> LineWords(const wxString& line_text)
{
    wxString text = line_text;
    text.Trim(true);
    const bool keep_escapes = text.Left(7).IsSameAs(wxS("!define"), false);
    OrvikScriptTokenizer tokenizer;
    if (tokenizer.Parse(text, keep_escapes) != 0)
        return {};
    return tokenizer.GetWords();
}

wxString WordAt(const std::vector<wxString>& words, std::size_t index)
{
    return index < words.size() ? words[index] : wxString();
}

bool IsAsciiLetter(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

bool IsLineEnd(char ch)
{
    return ch == '\n' || ch == '\r';
}

char AsciiLower(char ch)
{
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

bool SameWord(std::string_view a, std::string_view b, bool ignore_case)
{
    if (a.size() != b.size())
        return false;
    if (!ignore_case)
        return a == b;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

// The first word the lexer's folding reads: it starts at the first letter or
// "!" outside a block comment and runs over letters. The lexer folds by it
// once a character follows it; at the very end of the text it never does.
struct OrvikFoldWord {
    bool found = false;
    bool finished = false;
    std::string_view text;
    int last_column = -1;
};

OrvikFoldWord FirstFoldWord(const OrvikOutlineLines& lines, int line)
{
    const std::string_view bytes = lines.GetLineBytes(line);
    int start = -1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int column = static_cast<int>(i);
        const char ch = bytes[i];
        if (lines.GetStyle(line, column) == kNsisStyleCommentBox)
            continue;
        if (start < 0) {
            if (IsLineEnd(ch))
                break;
            if (IsAsciiLetter(ch) || ch == '!')
                start = column;
        } else if (!IsAsciiLetter(ch)) {
            return {true, true, bytes.substr(static_cast<std::size_t>(start), i - start),
                    column - 1};
        }
    }
    if (start < 0)
        return {};
    return {true, false, bytes.substr(static_cast<std::size_t>(start)),
            static_cast<int>(bytes.size()) - 1};
}

// The words on which the lexer raises or lowers the fold level.
const char* const kOpeningWords[] = {
    "!ifndef", "!ifdef",       "!ifmacrodef", "!ifmacrondef", "!if",    "!macro",
    "Section", "SectionGroup", "Function",    "SubSection",   "PageEx",
};
const char* const kClosingWords[] = {
    "!endif",      "!macroend",  "SectionGroupEnd", "SubSectionEnd",
    "FunctionEnd", "SectionEnd", "PageExEnd",
};

bool IsFoldKeyword(const OrvikOutlineLines& lines, int line, const OrvikFoldWord& word,
                   std::string_view keyword, bool ignore_case)
{
    return SameWord(word.text, keyword, ignore_case) &&
           IsBlockKeywordStyle(lines.GetStyle(line, word.last_column));
}

// Cheap test for lines that can matter to ElseCorrection: the first letter or
// "!" is a "!", or a block comment may hide the first word.
bool MayStartWithBang(std::string_view bytes)
{
    for (char ch : bytes) {
        if (ch == '!' || ch == '/')
            return true;
        if (IsAsciiLetter(ch) || IsLineEnd(ch))
            return false;
    }
    return false;
}

std::string_view SkipBlanks(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t'))
        ++i;
    return bytes.substr(i);
}

bool IsDefineLine(const OrvikOutlineLines& lines, int line)
{
    const std::string_view bytes = lines.GetLineBytes(line);
    if (!StartsWithDefine(bytes))
        return false;
    // Not when a block comment, a continued comment or a continued string
    // holds the line.
    const int column = static_cast<int>(bytes.size() - SkipBlanks(bytes).size());
    const int style = lines.GetStyle(line, column);
    return style != kNsisStyleComment && style != kNsisStyleCommentBox &&
           (style < kNsisStyleStringDq || style > kNsisStyleStringRq);
}

template <typename T> auto FirstAtOrAfter(std::vector<T>& items, int line, int T::*field)
{
    return std::lower_bound(items.begin(), items.end(), line,
                            [field](const T& item, int value) { return item.*field < value; });
}

auto FirstCorrectionFrom(std::vector<std::pair<int, int>>& corrections, int line)
{
    return std::lower_bound(
        corrections.begin(), corrections.end(), line,
        [](const std::pair<int, int>& c, int value) { return c.first < value; });
}

} // namespace

int OutlineDepth(int fold_level)
{
    return (fold_level & kFoldLevelNumberMask) - kFoldLevelBase;
}

int OutlineDepthAfter(int fold_level)
{
    return ((fold_level >> 16) & kFoldLevelNumberMask) - kFoldLevelBase;
}

bool IsOutlineHeader(int fold_level)
{
    return (fold_level & kFoldLevelHeaderFlag) != 0;
}

OrvikOutlineLabel OutlineLabel(const wxString& line_text)
{
    const std::vector<wxString> words = LineWords(line_text);
    wxString keyword = WordAt(words, 0).Lower();
    keyword.Trim(true).Trim(false);
    std::size_t name_index = 1;
    // "!define /date NAME ...": the name follows the options.
    if (keyword == "!define") {
        while (WordAt(words, name_index).StartsWith("/"))
            ++name_index;
    }
    wxString name = WordAt(words, name_index);
    if (name.empty() && keyword != "!else")
        name = "-" + wxString(' ', 24);
    if (name == "/e")
        name = WordAt(words, 2);
    if (name == "/o")
        name = WordAt(words, 2);

    // Later tests override earlier ones.
    int image = kOutlineImageSection;
    if (keyword == "function")
        image = kOutlineImageFunction;
    if (keyword == "!macro")
        image = kOutlineImageMacro;
    if (keyword == "!define")
        image = kOutlineImageDefine;
    if (keyword == "!ifdef")
        image = kOutlineImageIfdef;
    if (keyword == "!else") {
        image = kOutlineImageElse;
        if (name.empty())
            name = "(end if)";
    }
    if (keyword == "!ifndef")
        image = kOutlineImageIfndef;
    // A "!define" line is a define whatever follows its value, a comment
    // too.
    if (keyword != "!define" && line_text.Contains("/*")) {
        image = kOutlineImageBlockComment;
        name = "Comments";
    }
    if (keyword == "sectiongroup")
        image = kOutlineImageSectionGroup;
    if (keyword == "pageex")
        image = kOutlineImagePageEx;
    return {name, image};
}

bool IsBlockKeywordStyle(int style)
{
    return (style >= 9 && style <= 12) || (style >= 15 && style <= 17);
}

bool StartsWithDefine(std::string_view bytes)
{
    const std::string_view text = SkipBlanks(bytes);
    constexpr std::string_view kDefine = "!define";
    if (text.size() < kDefine.size() || !SameWord(text.substr(0, kDefine.size()), kDefine, true))
        return false;
    return text.size() == kDefine.size() || text[kDefine.size()] == ' ' ||
           text[kDefine.size()] == '\t' || IsLineEnd(text[kDefine.size()]);
}

bool StartsWithElse(std::string_view bytes)
{
    return SkipBlanks(bytes).substr(0, 5) == "!else";
}

namespace {

// How the lexer changes the level for this word: +1, -1 or 0.
int FoldWordChange(const OrvikOutlineLines& lines, int line, const OrvikFoldWord& word)
{
    // The lexer does not look at words longer than this.
    if (!word.found || word.text.size() > 21)
        return 0;
    const OrvikFoldSettings settings = lines.GetFoldSettings();
    for (const char* keyword : kOpeningWords) {
        if (IsFoldKeyword(lines, line, word, keyword, settings.ignore_case))
            return 1;
    }
    for (const char* keyword : kClosingWords) {
        if (IsFoldKeyword(lines, line, word, keyword, settings.ignore_case))
            return -1;
    }
    return settings.fold_at_else && IsFoldKeyword(lines, line, word, "!else", settings.ignore_case)
               ? 1
               : 0;
}

} // namespace

bool FirstWordChangesLevel(const OrvikOutlineLines& lines, int line)
{
    const OrvikFoldWord word = FirstFoldWord(lines, line);
    return word.finished && FoldWordChange(lines, line, word) != 0;
}

int ElseCorrection(const OrvikOutlineLines& lines, int line)
{
    if (line <= 0 || !MayStartWithBang(lines.GetLineBytes(line)))
        return 0;
    const OrvikFoldSettings settings = lines.GetFoldSettings();
    if (!settings.fold_at_else)
        return 0;
    // A real "!else" closes the part above it: the line above has to be one
    // level lower...
    const OrvikFoldWord word = FirstFoldWord(lines, line);
    const bool is_else =
        word.found && IsFoldKeyword(lines, line, word, "!else", settings.ignore_case);
    // ...and the lexer lowered it for a line starting with "!else", unless a
    // block word on that line had already changed the level, or a line
    // without a word ended inside a block comment.
    bool lowered = false;
    if (StartsWithElse(lines.GetLineBytes(line))) {
        const int above = line - 1;
        if (FirstFoldWord(lines, above).found) {
            lowered = !FirstWordChangesLevel(lines, above);
        } else {
            const std::string_view bytes = lines.GetLineBytes(above);
            const int last = static_cast<int>(bytes.size()) - 1;
            lowered = last < 0 || lines.GetStyle(above, last) != kNsisStyleCommentBox;
        }
    }
    return (is_else ? 1 : 0) - (lowered ? 1 : 0);
}

int UnfinishedWordChange(const OrvikOutlineLines& lines, int line)
{
    const OrvikFoldWord word = FirstFoldWord(lines, line);
    return word.found && !word.finished ? FoldWordChange(lines, line, word) : 0;
}

bool OutlineSyncWaits(int end_depth, int synced_end_depth)
{
    return end_depth > 0 && end_depth > synced_end_depth;
}

// --- Line ranges -------------------------------------------------------------------

int MovedLine(int moved, int line, int lines_added)
{
    if (moved == INT_MAX || moved <= line)
        return moved;
    return std::max(line, moved + lines_added);
}

void OrvikLineRange::Add(int from, int to)
{
    first = std::min(first, from);
    last = std::max(last, to);
}

void OrvikLineRange::Follow(int line, int lines_added)
{
    if (IsEmpty())
        return;
    first = MovedLine(first, line, lines_added);
    last = MovedLine(last, line, lines_added);
}

// --- The model -----------------------------------------------------------------------

void OrvikOutlineModel::MarkAll()
{
    m_walk.Add(0, INT_MAX);
    m_negative_line = INT_MAX;
}

void OrvikOutlineModel::TextChanged(int line, int lines_added)
{
    if (lines_added != 0) {
        for (auto it = FirstAtOrAfter(m_entries, line + 1, &OrvikOutlineEntry::line);
             it != m_entries.end(); ++it)
            it->line = MovedLine(it->line, line, lines_added);
        for (auto it = FirstAtOrAfter(m_rows, line + 1, &OrvikOutlineRow::line); it != m_rows.end();
             ++it)
            it->line = MovedLine(it->line, line, lines_added);
        for (auto it = FirstCorrectionFrom(m_corrections, line + 1); it != m_corrections.end();
             ++it)
            it->first = MovedLine(it->first, line, lines_added);
        m_negative_line = MovedLine(m_negative_line, line, lines_added);
        m_sync.Follow(line, lines_added);
        m_walk.Follow(line, lines_added);
    }
    // The line above folds by the first words of this one.
    m_walk.Add(std::max(0, line - 1), line + std::max(lines_added, 0) + 1);
}

void OrvikOutlineModel::LevelsChanged(int first, int last)
{
    m_walk.Add(std::max(0, first), last);
}

int OrvikOutlineModel::RepairThrough(int line) const
{
    int repair = 0;
    for (const auto& [at, correction] : m_corrections) {
        if (at > line)
            break;
        repair += correction;
    }
    return repair;
}

void OrvikOutlineModel::Walk(const OrvikOutlineLines& lines, int last_valid_line)
{
    if (m_walk.IsEmpty())
        return;
    const int count = lines.GetLineCount();
    const int from = std::max(0, m_walk.first);
    // Nothing is shown below a line that stands outside every block.
    if (from >= count || from > m_negative_line) {
        m_walk.Clear();
        return;
    }
    const int to = std::min({m_walk.last, count - 1, last_valid_line});
    if (to < from)
        return;

    const int old_repair = RepairThrough(to);
    m_corrections.erase(FirstCorrectionFrom(m_corrections, from),
                        FirstCorrectionFrom(m_corrections, to + 1));
    int repair = RepairThrough(from - 1);
    std::vector<OrvikOutlineEntry> fresh;
    std::vector<std::pair<int, int>> fresh_corrections;
    int negative = INT_MAX;
    for (int line = from; line <= to; ++line) {
        const int level = lines.GetFoldLevel(line);
        if (const int correction = ElseCorrection(lines, line)) {
            repair += correction;
            fresh_corrections.emplace_back(line, correction);
        }
        const int depth = OutlineDepth(level) - repair;
        if (depth < 0) {
            negative = line;
            break;
        }
        if (IsOutlineHeader(level) || IsDefineLine(lines, line)) {
            fresh.push_back(
                {line, depth,
                 std::make_shared<const OrvikOutlineLabel>(OutlineLabel(lines.GetLineText(line)))});
            m_sync_depth = std::min(m_sync_depth, depth);
        }
    }

    const auto entries_end = negative == INT_MAX
                                 ? FirstAtOrAfter(m_entries, to + 1, &OrvikOutlineEntry::line)
                                 : m_entries.end();
    const auto entries_from = FirstAtOrAfter(m_entries, from, &OrvikOutlineEntry::line);
    for (auto it = entries_from; it != entries_end; ++it)
        m_sync_depth = std::min(m_sync_depth, it->depth);
    const auto place = m_entries.erase(entries_from, entries_end);
    m_entries.insert(place, std::make_move_iterator(fresh.begin()),
                     std::make_move_iterator(fresh.end()));
    auto corrections_place = FirstCorrectionFrom(m_corrections, from);
    if (negative != INT_MAX)
        corrections_place = m_corrections.erase(corrections_place, m_corrections.end());
    m_corrections.insert(corrections_place, fresh_corrections.begin(), fresh_corrections.end());

    if (negative != INT_MAX) {
        m_negative_line = negative;
        m_sync.Add(from, INT_MAX);
        m_walk.Clear();
        return;
    }
    m_sync.Add(from, to);
    const bool was_negative_here = m_negative_line <= to;
    if (was_negative_here)
        m_negative_line = INT_MAX;
    if (to >= std::min(m_walk.last, count - 1))
        m_walk.Clear();
    else
        m_walk.first = to + 1;
    // Every line below stands at another depth now, or is shown again.
    if (was_negative_here || repair != old_repair)
        m_walk.Add(to + 1, INT_MAX);
}

int OrvikOutlineModel::EndDepth(const OrvikOutlineLines& lines) const
{
    if (m_negative_line != INT_MAX)
        return -1;
    const int count = lines.GetLineCount();
    if (count <= 0)
        return 0;
    // An empty last line is never folded (after a lone CR the lexer does not
    // even give it a level): the line before it tells.
    const int last = count > 1 && lines.GetLineBytes(count - 1).empty() ? count - 2 : count - 1;
    return OutlineDepthAfter(lines.GetFoldLevel(last)) - RepairThrough(INT_MAX) +
           UnfinishedWordChange(lines, last);
}

OrvikRowChange OrvikOutlineModel::SyncRows()
{
    if (m_sync.IsEmpty())
        return {};
    const int sync_from = m_sync.first;
    const int sync_to = m_sync.last;
    const int sync_depth = m_sync_depth;
    m_sync.Clear();
    m_sync_depth = INT_MAX;

    // Where an entry hangs: its depth, its level and whether it shows.
    struct Frame {
        int depth;
        int level;
        bool shown;
    };
    std::vector<Frame> frames;
    auto hang = [&frames](int depth) {
        while (!frames.empty() && frames.back().depth >= depth)
            frames.pop_back();
        Frame frame{depth, 0, depth == 0};
        if (!frames.empty()) {
            frame.shown = frames.back().shown;
            frame.level = frames.back().level + 1;
        }
        frames.push_back(frame);
        return frame;
    };

    // The entries above the changes hang as they did: the blocks open at the
    // first change are found going up, from the innermost out.
    const auto begin = FirstAtOrAfter(m_entries, sync_from, &OrvikOutlineEntry::line);
    std::vector<int> open;
    int below = INT_MAX;
    for (auto it = begin; it != m_entries.begin() && below > 0;) {
        --it;
        if (it->depth < below) {
            open.push_back(it->depth);
            below = it->depth;
        }
    }
    for (auto depth = open.rbegin(); depth != open.rend(); ++depth)
        hang(*depth);

    // Below the changes, the first entry no deeper than any entry taken
    // away or added hangs from the entries above the changes alone, as
    // before, and so does everything after it.
    std::vector<OrvikOutlineRow> rows;
    auto end = begin;
    for (; end != m_entries.end(); ++end) {
        if (end->line > sync_to && end->depth <= sync_depth)
            break;
        const Frame frame = hang(end->depth);
        if (frame.shown)
            rows.push_back({end->line, frame.level, end->label});
    }

    OrvikRowChange change;
    const auto rows_from = FirstAtOrAfter(m_rows, sync_from, &OrvikOutlineRow::line);
    const auto rows_to = end == m_entries.end()
                             ? m_rows.end()
                             : FirstAtOrAfter(m_rows, end->line, &OrvikOutlineRow::line);
    change.first = static_cast<std::size_t>(rows_from - m_rows.begin());
    change.removed = static_cast<std::size_t>(rows_to - rows_from);
    change.added = rows.size();
    const auto place = m_rows.erase(rows_from, rows_to);
    m_rows.insert(place, std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
    return change;
}

// --- Function names --------------------------------------------------------------

namespace {

// Names each once, in their order, joined with ";" after each. Kept as
// UTF-8 until the end: a large script offers tens of thousands of them.
class OrvikNameList {
public:
    void Add(std::string_view name)
    {
        if (m_seen.emplace(name).second)
            m_joined.append(name).push_back(';');
    }
    wxString Joined() const { return wxString::FromUTF8(m_joined.data(), m_joined.size()); }

private:
    std::unordered_set<std::string> m_seen;
    std::string m_joined;
};

// A "Function" line's name for the wizard; none for a function without one.
void AddFunctionName(const OrvikOutlineLabel& label, OrvikNameList* names)
{
    if (label.image == kOutlineImageFunction && !label.text.empty() && label.text[0] != '-')
        names->Add(label.text.utf8_string());
}

bool IsPlainNameChar(char ch)
{
    return IsAsciiLetter(ch) || (ch >= '0' && ch <= '9') || ch == '_' || ch == '.';
}

// The name of a "Function" line that holds one plain word after the keyword
// and nothing else, read from its bytes as the outline's label would read
// it; empty for any other line, which takes the full reading.
std::string_view PlainFunctionName(std::string_view after_keyword)
{
    const std::string_view rest = SkipBlanks(after_keyword);
    std::size_t end = 0;
    while (end < rest.size() && IsPlainNameChar(rest[end]))
        ++end;
    if (!SkipBlanks(rest.substr(end)).empty())
        return {};
    return rest.substr(0, end);
}

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

// Where a block comment left open on the line starts, outside strings and
// line comments; npos when the line leaves none open. Comments start a word.
std::size_t OpenBlockComment(std::string_view line)
{
    std::size_t open = std::string_view::npos;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        const bool word_start = i == 0 || IsBlank(line[i - 1]);
        if (open != std::string_view::npos) {
            if (ch == '*' && i + 1 < line.size() && line[i + 1] == '/') {
                open = std::string_view::npos;
                ++i;
            }
        } else if ((ch == '"' || ch == '\'' || ch == '`') && word_start) {
            const std::size_t close = line.find(ch, i + 1);
            if (close == std::string_view::npos)
                return std::string_view::npos;
            i = close;
        } else if ((ch == ';' || ch == '#') && word_start) {
            return std::string_view::npos;
        } else if (ch == '/' && word_start && i + 1 < line.size() && line[i + 1] == '*') {
            open = i;
            ++i;
        }
    }
    return open;
}

} // namespace

wxString OutlineFunctionNames(const std::vector<OrvikOutlineEntry>& entries)
{
    OrvikNameList names;
    for (const OrvikOutlineEntry& entry : entries) {
        if (entry.label)
            AddFunctionName(*entry.label, &names);
    }
    return names.Joined();
}

wxString ScanFunctionNames(std::string_view text, bool ignore_case)
{
    OrvikNameList names;
    bool in_comment = false;
    constexpr std::string_view kFunction = "Function";
    // Lines end where makensis and the control end them: at a line feed, a
    // carriage return and line feed, or a carriage return alone. Each kind
    // is searched for once past where it was last found.
    std::size_t next_lf = text.find('\n');
    std::size_t next_cr = text.find('\r');
    for (std::size_t pos = 0; pos < text.size();) {
        if (next_lf < pos)
            next_lf = text.find('\n', pos);
        if (next_cr < pos)
            next_cr = text.find('\r', pos);
        const std::size_t end = std::min({next_lf, next_cr, text.size()});
        std::string_view line = text.substr(pos, end - pos);
        pos = end + (end == next_cr && end + 1 == next_lf ? 2 : 1);
        if (in_comment) {
            const std::size_t close = line.find("*/");
            if (close == std::string_view::npos)
                continue;
            in_comment = false;
            line.remove_prefix(close + 2);
        } else {
            const std::string_view words = SkipBlanks(line);
            if (words.size() >= kFunction.size() &&
                SameWord(words.substr(0, kFunction.size()), kFunction, ignore_case) &&
                (words.size() == kFunction.size() || IsBlank(words[kFunction.size()]))) {
                const std::string_view plain = PlainFunctionName(words.substr(kFunction.size()));
                if (!plain.empty())
                    names.Add(plain);
                else
                    AddFunctionName(OutlineLabel(wxString::FromUTF8(line.data(), line.size())),
                                    &names);
            }
        }
        // Most lines hold no "/*": a search for it is far quicker than the
        // walk over strings and comments.
        in_comment = line.find("/*") != std::string_view::npos &&
                     OpenBlockComment(line) != std::string_view::npos;
    }
    return names.Joined();
}

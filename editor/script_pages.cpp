/*
 * Lays out script text for printing in a fixed-width font. OrvikRowCutter::Next walks the text one
 * printed row at a time, carrying its position, line and column in m_at between calls;
 * PaginateRows records that position before each page's first row so a page can later be cut again
 * from there with Seek. RowRuns walks one row's bytes with the same tab and width rules to turn
 * them into styled runs ready to draw. The UTF-8 decoder and the tests for shown and wide
 * characters are shared by both walks.
 */
#include "editor/script_pages.h"

#include <algorithm>

// Strict: lead bytes C0, C1 and F5 and above are refused, and so are overlong forms (below
// `lowest`), surrogates and values past 0x10FFFF. Example: E2 82 AC builds 0x2, then 0x82, then
// 0x20AC, at least 0x800, so length 3. `code` is written only on success.
std::size_t DecodeUtf8Character(std::string_view bytes, char32_t* code)
{
    if (bytes.empty())
        return 0;
    const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        *code = lead;
        return 1;
    }
    std::size_t size = 0;
    char32_t value = 0;
    char32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        value = lead & 0x1F;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        value = lead & 0x0F;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        value = lead & 0x07;
        lowest = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the bytes is invalid.
    if (bytes.size() < size)
        return 0;
    for (std::size_t i = 1; i < size; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (byte(i) & 0x3F);
    }
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *code = value;
    return size;
}

// Keeps tab, LF, FF and CR among the C0 controls; drops DEL, the C1 controls, U+FDD0 to U+FDEF and
// the last two code points of each plane. Example: 0x1FFFF & 0xFFFE = 0xFFFE, so false.
bool IsShownCharacter(char32_t code)
{
    if (code < 0x20)
        return code == '\t' || code == '\n' || code == '\f' || code == '\r';
    if (code >= 0x7F && code <= 0x9F)
        return false;
    if (code >= 0xFDD0 && code <= 0xFDEF)
        return false;
    return (code & 0xFFFE) != 0xFFFE;
}

int CharacterColumns(char32_t code)
{
    // Every code below U+1100 is narrow, so most text skips the scan of ranges below.
    if (code < 0x1100)
        return 1;
    static const struct {
        char32_t first;
        char32_t last;
    } kWide[] = {
        {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
        {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
    };
    for (const auto& range : kWide)
        if (code >= range.first && code <= range.last)
            return 2;
    return 1;
}

// Counts to the next stop and never gives 0. Example: width 4 at column 5 gives 4 - 1 = 3; at
// column 8, on a stop, it gives a full 4.
int TabBlanks(int column, int tab_width)
{
    if (tab_width < 1)
        return 1;
    return tab_width - column % tab_width;
}

namespace {

bool IsLineEnd(char byte)
{
    return byte == '\r' || byte == '\n';
}

// The character at `pos`: its length in bytes and its cells. What a page
// cannot show, a stray byte on its own included, takes one cell as U+FFFD.
struct Character {
    std::size_t size;
    int cells;
    bool shown;
};

// `pos` must lie inside the text. Printable ASCII takes the quick path; a form feed is shown by
// IsShownCharacter but is printed here as a replacement of one cell.
Character CharacterAt(std::string_view text, std::size_t pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead >= 0x20 && lead < 0x7F)
        return {1, 1, true};
    char32_t code = 0;
    const std::size_t size = DecodeUtf8Character(text.substr(pos), &code);
    if (size == 0)
        return {1, 1, false};
    if (!IsShownCharacter(code) || code == '\f')
        return {size, 1, false};
    return {size, CharacterColumns(code), true};
}

} // namespace

// Columns and tab width below 1 are raised to 1, so each row can hold a character and TabBlanks
// never divides by zero.
OrvikRowCutter::OrvikRowCutter(std::string_view text, int columns, int tab_width)
    : m_text(text), m_columns(std::max(columns, 1)), m_tab_width(std::max(tab_width, 1))
{
}

bool OrvikRowCutter::Next(OrvikPrintRow* row)
{
    const std::size_t size = m_text.size();
    // The text is done only at the start of a line: an empty text has no row, and "a\n" has one
    // row, ending with the position at 2 on a new line.
    if (m_at.pos >= size && m_at.first)
        return false;
    row->begin = m_at.pos;
    row->line = m_at.line;
    row->column = m_at.column;
    row->first = m_at.first;

    std::size_t pos = m_at.pos;
    int column = m_at.column;
    int used = 0;
    // After the row's last blank, where a word that does not fit goes on.
    std::size_t break_pos = row->begin;
    int break_column = column;
    // Falls back to the last blank only when one was passed in this row; without one the row is
    // cut where it is full. Example: 5 columns and "ab cdefg" reach 'e' with the row full, so the
    // row is "ab " and "cdefg" goes on the next one.
    const auto cut_at_word = [&] {
        if (break_pos > row->begin) {
            pos = break_pos;
            column = break_column;
        }
    };
    while (pos < size) {
        const char byte = m_text[pos];
        if (IsLineEnd(byte))
            break;
        if (used >= m_columns) {
            // A blank past the row's end hangs there.
            if (byte == ' ') {
                ++pos;
                ++column;
            } else {
                cut_at_word();
            }
            break;
        }
        if (byte == '\t') {
            // The tab takes only the cells left in the row, but the column moves to the full stop,
            // so later tabs on the line keep their stops.
            const int blanks = TabBlanks(column, m_tab_width);
            used += std::min(blanks, m_columns - used);
            column += blanks;
            ++pos;
            break_pos = pos;
            break_column = column;
            continue;
        }
        const Character c = CharacterAt(m_text, pos);
        // A character wider than a whole row still goes somewhere.
        if (used > 0 && used + c.cells > m_columns) {
            cut_at_word();
            break;
        }
        used += c.cells;
        column += c.cells;
        pos += c.size;
        if (byte == ' ') {
            break_pos = pos;
            break_column = column;
        }
    }
    // The row never includes its line end bytes.
    row->end = pos;

    // Cut within a line: the next row goes on with the same line, not first, and carries the
    // column for its tabs.
    if (pos < size && !IsLineEnd(m_text[pos])) {
        m_at = {pos, m_at.line, column, false};
        return true;
    }
    if (pos < size)
        pos += m_text[pos] == '\r' && pos + 1 < size && m_text[pos + 1] == '\n' ? 2 : 1;
    m_at = {pos, m_at.line + 1, 0, true};
    return true;
}

std::vector<OrvikRowCutter::Position> PaginateRows(std::string_view text, int columns,
                                                   int tab_width, int rows_per_page)
{
    rows_per_page = std::max(rows_per_page, 1);
    std::vector<OrvikRowCutter::Position> pages;
    OrvikRowCutter cutter(text, columns, tab_width);
    OrvikPrintRow row;
    int rows = 0;
    // Tell is read before each Next, so each recorded position is the cutter's state before a
    // page's first row. Example: 5 rows at 2 per page record starts before rows 0, 2 and 4, three
    // pages.
    for (OrvikRowCutter::Position start = cutter.Tell(); cutter.Next(&row); start = cutter.Tell()) {
        if (rows == 0)
            pages.push_back(start);
        if (++rows == rows_per_page)
            rows = 0;
    }
    // A text with no rows still gets one page, at a default position.
    if (pages.empty())
        pages.emplace_back();
    return pages;
}

std::vector<OrvikPrintRun> RowRuns(std::string_view text, const OrvikPrintRow& row, int columns,
                                   int tab_width, const std::function<int(std::size_t)>& style_at)
{
    static constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD"; // U+FFFD
    columns = std::max(columns, 1);
    tab_width = std::max(tab_width, 1);
    std::vector<OrvikPrintRun> runs;
    bool run_closed = true;
    int column = row.column;
    int used = 0;
    // A row whose end lies past the text is cut at the text's end.
    const std::size_t end = std::min(row.end, text.size());
    // Uses the same tab and width rules as OrvikRowCutter::Next, starting from the row's own
    // column, so cells agree with how the row was cut.
    for (std::size_t pos = row.begin; pos < end;) {
        const int style = style_at(pos);
        std::string_view shown;
        std::string blanks;
        int cells = 0;
        std::size_t size = 1;
        if (text[pos] == '\t') {
            const int tab = TabBlanks(column, tab_width);
            // A tab that arrives when the row is full gets no blanks.
            cells = std::max(std::min(tab, columns - used), 0);
            blanks.assign(static_cast<std::size_t>(cells), ' ');
            // May point into `blanks`, which lives until the append later in this iteration.
            shown = blanks;
            column += tab;
        } else {
            const Character c = CharacterAt(text, pos);
            size = c.size;
            cells = c.cells;
            shown = c.shown ? text.substr(pos, size) : kReplacementCharacter;
            column += cells;
        }
        const bool wide = cells > 1 && text[pos] != '\t';
        // A new run starts when the style changes, for a wide character, and just after one.
        // Example: "a", a two-cell character and "b" in one style give runs at cells 0, 1 and 3.
        if (run_closed || wide || runs.back().style != style) {
            runs.push_back({used, style, std::string()});
            run_closed = false;
        }
        runs.back().text.append(shown);
        run_closed = wide;
        used += cells;
        pos += size;
    }
    return runs;
}

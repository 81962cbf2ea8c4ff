// A script's text laid out for paper in a fixed-width font: tabs expanded to
// the editor's tab width from their column, a line longer than a row
// continued on the next one (at a blank where it can, a string without
// blanks too), so that every character is printed, and the rows cut into
// pages. Arithmetic on the bytes only, linear in the text, so a script of
// any size is counted fast.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The length of the UTF-8 sequence at the start of `bytes` and its code
// point; 0 when the bytes there are no valid sequence.
std::size_t DecodeUtf8Character(std::string_view bytes, char32_t* code);

// False for what a page cannot show: controls other than the white space of
// a text, and the noncharacters.
bool IsShownCharacter(char32_t code);

// Cells a character takes in a fixed-width font: 2 for the East Asian wide
// and full-width ones, 1 for every other.
int CharacterColumns(char32_t code);

// Blanks a tab at `column` (0-based, in the line) stands for.
int TabBlanks(int column, int tab_width);

// One printed row: the bytes [begin, end) of one script line.
struct OrvikPrintRow {
    std::size_t begin = 0;
    std::size_t end = 0;
    int line = 0;      // 0-based
    int column = 0;    // the line's column at `begin`, where its tabs count from
    bool first = true; // the line's first row, which carries its number
};

// Walks the rows of a text in order. A row holds `columns` cells at most; a
// line goes on in the next row after its last blank that fits, or where the
// row is full when there is none, and a blank just past the row's end hangs
// there. A tab fills the cells up to its stop or to the row's end, whichever
// comes first. CR, LF and CR LF each end a line; an empty last line after a
// final line end has no row.
class OrvikRowCutter {
public:
    OrvikRowCutter(std::string_view text, int columns, int tab_width);

    // The next row; false after the last one.
    bool Next(OrvikPrintRow* row);

    // Where the cutter stands, to come back to with Seek.
    struct Position {
        std::size_t pos = 0;
        int line = 0;
        int column = 0;
        bool first = true;
    };
    Position Tell() const { return m_at; }
    void Seek(const Position& at) { m_at = at; }

private:
    std::string_view m_text;
    int m_columns;
    int m_tab_width;
    Position m_at;
};

// Where each page begins: the cutter's position before its first row. An
// empty text has one empty page.
std::vector<OrvikRowCutter::Position> PaginateRows(std::string_view text, int columns,
                                                   int tab_width, int rows_per_page);

// A stretch of a row in one style, ready to draw: UTF-8 text whose tabs are
// blanks and whose unshowable characters are U+FFFD, and the cell where it
// starts. A wide character stands in a run of its own, so that glyphs that
// are not exactly two cells wide move nothing after them.
struct OrvikPrintRun {
    int cell = 0;
    int style = 0;
    std::string text;
};

std::vector<OrvikPrintRun> RowRuns(std::string_view text, const OrvikPrintRow& row, int columns,
                                   int tab_width, const std::function<int(std::size_t)>& style_at);

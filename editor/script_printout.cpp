/*
 * Prints a script through wxPrintout. OnPreparePrinting measures a fixed-width cell and a row on
 * the printer's DC, derives how many text columns and rows fit a page, and stores from
 * PaginateRows the cutter position where each page starts. GetPageInfo leaves the range open until
 * that count exists. OnPrintPage sets the DC up again, cuts only that page's rows from the shared
 * text, asks the editor for the styles of just their bytes, then draws the header, the numbered
 * rows in style colours and the page counter.
 */
#include "editor/script_printout.h"

#include "editor/html_writer.h"
#include "editor/text_edit_ctrl.h"

#include <wx/config.h>
#include <wx/control.h>
#include <wx/dc.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Header and footer each take a row, with an empty row between them and the
// text.
constexpr int kRowsAroundText = 4;
constexpr int kLineNumberStyle = 33;

// Counts decimal digits: 0 to 9 give 1, 12345 gives 5, and any negative number gives 1.
int DigitsOf(int number)
{
    int digits = 1;
    for (; number >= 10; number /= 10)
        ++digits;
    return digits;
}

} // namespace

// The number column is at least four cells wide: 200 lines give four, 12345 lines give five.
OrvikScriptPrintout::OrvikScriptPrintout(OrvikTextEditCtrl* editor, Text text,
                                         const wxString& title, const wxString& header,
                                         const wxPageSetupDialogData& page_setup)
    : wxPrintout(title), m_editor(editor), m_text(std::move(text)), m_header(header),
      m_page_setup(page_setup), m_colours(PageStyleColours(wxConfigBase::Get())),
      m_font_size(editor->GetFontSize()), m_tab_width(editor->GetTabWidth()),
      m_number_cells(std::max(4, DigitsOf(editor->GetLineCount())))
{
}

void OrvikScriptPrintout::SetUpPage(wxDC* dc)
{
    MapScreenSizeToPageMargins(m_page_setup);
    m_area = GetLogicalPageMarginsRect(m_page_setup);
    dc->SetFont(wxFont(wxFontInfo(m_font_size).Family(wxFONTFAMILY_TELETYPE)));
    // Ten cells, as a single one rounds.
    wxCoord width = 0;
    wxCoord height = 0;
    dc->GetTextExtent("MMMMMMMMMM", &width, &height);
    // Ten Ms keep the fraction one M would round away: 73 units give 7.3 per cell, so cell 80
    // starts at 584. The floors keep later divisions away from zero.
    m_cell_width = std::max(width / 10.0, 0.1);
    m_row_height = std::max(height, 1);
}

void OrvikScriptPrintout::OnPreparePrinting()
{
    wxDC* dc = GetDC();
    if (!dc)
        return;
    SetUpPage(dc);
    // Example: 600 units at 7.5 per cell give 80 cells; less four number cells and the blank
    // leaves 75 columns, never under one.
    const int cells = static_cast<int>(std::floor(m_area.width / m_cell_width));
    m_columns = std::max(1, cells - m_number_cells - 1);
    // Example: 800 units at 16 per row give 50 rows, less four for header, footer and their gaps:
    // 46 text rows.
    m_rows = std::max(1, m_area.height / m_row_height - kRowsAroundText);
    m_pages = PaginateRows(*m_text, m_columns, m_tab_width, m_rows);
    m_counted = true;
}

void OrvikScriptPrintout::GetPageInfo(int* min_page, int* max_page, int* from_page, int* to_page)
{
    *min_page = 1;
    *max_page = m_counted ? static_cast<int>(m_pages.size()) : 9999;
    // Before the pages are counted, which needs the printer's page size, no
    // range is chosen: the printers then start with all pages.
    *from_page = m_counted ? 1 : 0;
    *to_page = m_counted ? *max_page : 0;
}

bool OrvikScriptPrintout::HasPage(int page)
{
    return page >= 1 && page <= static_cast<int>(m_pages.size());
}

std::vector<char> OrvikScriptPrintout::StylesOf(std::size_t begin, std::size_t end) const
{
    std::vector<char> styles(end - begin, 0);
    OrvikTextEditCtrl* editor = m_editor.get();
    // The text may have changed since the pages were counted.
    if (!editor || static_cast<std::size_t>(editor->GetLength()) != m_text->size() || begin == end)
        return styles;
    // Lacking the editor, it comes back as all zeros, which the colour lookup draws as plain text.
    editor->ReadStyles(begin, end - begin, reinterpret_cast<unsigned char*>(styles.data()));
    return styles;
}

bool OrvikScriptPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (!dc || !HasPage(page))
        return false;
    SetUpPage(dc);
    const wxFont font = dc->GetFont();
    const wxFont bold = font.Bold();
    // A style past the colour table takes entry 0's colour.
    auto colour = [this](int style) {
        return wxColour(
            m_colours[style >= 0 && style < static_cast<int>(m_colours.size()) ? style : 0]);
    };

    // The page's rows first, for the range of text whose styles they need.
    OrvikRowCutter cutter(*m_text, m_columns, m_tab_width);
    cutter.Seek(m_pages[page - 1]);
    std::vector<OrvikPrintRow> rows;
    OrvikPrintRow row;
    // Stops at the page's row count or the text's end, so the last page may hold fewer rows.
    while (static_cast<int>(rows.size()) < m_rows && cutter.Next(&row))
        rows.push_back(row);
    // With no rows the range is empty and no styles are read.
    const std::size_t begin = rows.empty() ? 0 : rows.front().begin;
    const std::size_t end = rows.empty() ? 0 : rows.back().end;
    const std::vector<char> styles = StylesOf(begin, end);
    const auto style_at = [&styles, begin](std::size_t pos) {
        return static_cast<int>(static_cast<unsigned char>(styles[pos - begin]));
    };

    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc->SetTextForeground(*wxBLACK);
    // Ellipsized at its start, a long path keeps its end in view.
    dc->DrawText(wxControl::Ellipsize(m_header, *dc, wxELLIPSIZE_START, m_area.width), m_area.x,
                 m_area.y);

    const auto x_of = [this](int cell) {
        return m_area.x + static_cast<wxCoord>(std::lround(cell * m_cell_width));
    };
    // Below the header row and one blank row.
    wxCoord y = m_area.y + 2 * m_row_height;
    for (const OrvikPrintRow& r : rows) {
        // Only a line's first row shows its number, one-based and right-aligned; continued rows
        // leave the column blank.
        if (r.first) {
            dc->SetFont(bold);
            dc->SetTextForeground(colour(kLineNumberStyle));
            dc->DrawText(wxString::Format("%*d", m_number_cells, r.line + 1), x_of(0), y);
            dc->SetFont(font);
        }
        // Run cells count from the text column, so they are shifted past the number cells and the
        // blank.
        for (const OrvikPrintRun& run : RowRuns(*m_text, r, m_columns, m_tab_width, style_at)) {
            dc->SetTextForeground(colour(run.style));
            dc->DrawText(wxString::FromUTF8(run.text.data(), run.text.size()),
                         x_of(m_number_cells + 1 + run.cell), y);
        }
        y += m_row_height;
    }

    dc->SetTextForeground(*wxBLACK);
    const wxString footer = wxString::Format("%d of %d", page, static_cast<int>(m_pages.size()));
    const wxCoord footer_width = dc->GetTextExtent(footer).x;
    // Centred on the area's last row.
    dc->DrawText(footer, m_area.x + (m_area.width - footer_width) / 2,
                 m_area.y + m_area.height - m_row_height);
    return true;
}

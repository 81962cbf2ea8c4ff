// A script on paper and in the print preview: its text in a fixed-width font
// and the editor's colours, line numbers before each line, long lines
// continued on the next row, the script's path at the top of each page and
// the page counter at the bottom. The pages are counted from the text alone,
// and only the styles of a page being drawn are asked for, so the preview
// shows its first page at once whatever the script's size.
#pragma once

#include "editor/script_pages.h"

#include <wx/arrstr.h>
#include <wx/cmndata.h>
#include <wx/print.h>
#include <wx/weakref.h>

#include <memory>
#include <string>
#include <vector>

class OrvikTextEditCtrl;

class OrvikScriptPrintout : public wxPrintout {
public:
    // The text as the editor holds it now, shared by the preview's printouts.
    using Text = std::shared_ptr<const std::string>;

    // `title` names the print job, `header` tops every page.
    OrvikScriptPrintout(OrvikTextEditCtrl* editor, Text text, const wxString& title,
                        const wxString& header, const wxPageSetupDialogData& page_setup);

    void OnPreparePrinting() override;
    void GetPageInfo(int* min_page, int* max_page, int* from_page, int* to_page) override;
    bool HasPage(int page) override;
    bool OnPrintPage(int page) override;

private:
    // Scales the DC to the page's margins, sets the text font and measures
    // a cell and a row in it.
    void SetUpPage(wxDC* dc);
    // The lexer style of each byte of text[begin, end), from the editor
    // while it holds this very text; plain text otherwise.
    std::vector<char> StylesOf(std::size_t begin, std::size_t end) const;

    wxWeakRef<OrvikTextEditCtrl> m_editor;
    Text m_text;
    wxString m_header;
    wxPageSetupDialogData m_page_setup;
    wxArrayString m_colours;
    int m_font_size;
    int m_tab_width;
    // The line number's width in cells; a blank follows it.
    int m_number_cells;

    // The page as the DC measures it, in its logical units.
    wxRect m_area;
    double m_cell_width = 1;
    int m_row_height = 1;
    // The layout the pages were counted with.
    int m_columns = 1;
    int m_rows = 1;
    std::vector<OrvikRowCutter::Position> m_pages;
    bool m_counted = false;
};

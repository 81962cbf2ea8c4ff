// Printing and previewing script pages: the framework's HTML printing, with
// each page's header, footer and text face set by the program.
#pragma once

#include <wx/html/htmprint.h>

// One printed document. Before its pages are counted, which needs the
// printer's page size, it names no page range: the framework's own printout
// names 1 to -1 then, which the GTK print dialog shows as "Pages: 1", so that
// printing with the dialog's defaults printed the first page only.
class OrvikHtmlPrintout : public wxHtmlPrintout {
public:
    using wxHtmlPrintout::wxHtmlPrintout;

    void OnPreparePrinting() override;
    void GetPageInfo(int* min_page, int* max_page, int* from_page, int* to_page) override;

private:
    bool m_counted = false;
};

// The main frame's printing object, with its printer and page settings.
class OrvikHtmlPrinting : public wxHtmlEasyPrinting {
public:
    using wxHtmlEasyPrinting::wxHtmlEasyPrinting;

    // What every page shows besides the text (both HTML) and the face of
    // the text.
    void SetPageParts(const wxString& header, const wxString& footer, const wxString& face);
    // Hides the base's setter, which keeps the mode to itself; printing
    // needs it too.
    void SetPromptMode(PromptMode mode);

protected:
    wxHtmlPrintout* CreatePrintout() override;
    // Prints with the print dialog on all pages: the framework's dialog
    // data chooses the pages 1 to 0 otherwise, which the generic print
    // dialog offers as they are.
    bool DoPrint(wxHtmlPrintout* printout) override;
    // The framework's preview frame lays itself out around an empty canvas,
    // a strip of buttons, and adds " Preview" to a name that says it already.
    bool DoPreview(wxHtmlPrintout* printout1, wxHtmlPrintout* printout2) override;

private:
    PromptMode m_prompt_mode = Prompt_Always;
    wxString m_header;
    wxString m_footer;
    wxString m_face;
};

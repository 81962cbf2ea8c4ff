#include "editor/html_printing.h"

#include <wx/print.h>

void OrvikHtmlPrintout::OnPreparePrinting()
{
    wxHtmlPrintout::OnPreparePrinting();
    m_counted = true;
}

void OrvikHtmlPrintout::GetPageInfo(int* min_page, int* max_page, int* from_page, int* to_page)
{
    wxHtmlPrintout::GetPageInfo(min_page, max_page, from_page, to_page);
    // No range chosen: the printers then start with all pages.
    if (!m_counted)
        *from_page = *to_page = 0;
}

void OrvikHtmlPrinting::SetPageParts(const wxString& header, const wxString& footer,
                                     const wxString& face)
{
    m_header = header;
    m_footer = footer;
    m_face = face;
}

wxHtmlPrintout* OrvikHtmlPrinting::CreatePrintout()
{
    auto* printout = new OrvikHtmlPrintout(GetName());
    printout->SetFonts(m_face, m_face);
    printout->SetHeader(m_header, wxPAGE_ALL);
    printout->SetFooter(m_footer, wxPAGE_ALL);
    printout->SetMargins(*GetPageSetupData());
    return printout;
}

void OrvikHtmlPrinting::SetPromptMode(PromptMode mode)
{
    m_prompt_mode = mode;
    wxHtmlEasyPrinting::SetPromptMode(mode);
}

bool OrvikHtmlPrinting::DoPrint(wxHtmlPrintout* printout)
{
    wxPrintDialogData data(*GetPrintData());
    data.SetAllPages(true);
    wxPrinter printer(&data);
    if (!printer.Print(GetParentWindow(), printout, m_prompt_mode != Prompt_Never))
        return false;
    if (m_prompt_mode == Prompt_Once)
        SetPromptMode(Prompt_Never);
    *GetPrintData() = printer.GetPrintDialogData().GetPrintData();
    return true;
}

#include "editor/html_printing.h"

#include "common/window_placement.h"

#include <wx/print.h>
#include <wx/toplevel.h>

namespace {

// Room for a page at a readable zoom; never below what shows the controls
// and some of the page.
const wxSize kPreviewSize(800, 900);
const wxSize kMinPreviewSize(500, 400);

} // namespace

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

bool OrvikHtmlPrinting::DoPreview(wxHtmlPrintout* printout1, wxHtmlPrintout* printout2)
{
    wxPrintDialogData data(*GetPrintData());
    auto* preview = new wxPrintPreview(printout1, printout2, &data);
    if (!preview->IsOk()) {
        delete preview;
        return false;
    }
    wxWindow* parent = GetParentWindow();
    auto* frame = new wxPreviewFrame(preview, parent, GetName(), wxDefaultPosition, kPreviewSize);
    frame->Initialize();
    // Centred over the program's window, wholly on its screen.
    wxRect rect(wxPoint(0, 0), kPreviewSize);
    if (wxWindow* top = parent ? wxGetTopLevelParent(parent) : nullptr)
        rect = rect.CentreIn(top->GetScreenRect());
    frame->SetSize(FitToVisibleScreen(rect, kMinPreviewSize));
    frame->Show(true);
    return true;
}

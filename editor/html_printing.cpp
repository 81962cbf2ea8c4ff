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

void OrvikHtmlPrinting::SetPromptMode(PromptMode mode)
{
    m_prompt_mode = mode;
    wxHtmlEasyPrinting::SetPromptMode(mode);
}

bool OrvikHtmlPrinting::Print(std::unique_ptr<wxPrintout> printout)
{
    wxPrintDialogData data(*GetPrintData());
    data.SetAllPages(true);
    wxPrinter printer(&data);
    if (!printer.Print(GetParentWindow(), printout.get(), m_prompt_mode != Prompt_Never))
        return false;
    if (m_prompt_mode == Prompt_Once)
        SetPromptMode(Prompt_Never);
    *GetPrintData() = printer.GetPrintDialogData().GetPrintData();
    return true;
}

bool OrvikHtmlPrinting::Preview(std::unique_ptr<wxPrintout> shown,
                                std::unique_ptr<wxPrintout> printed)
{
    wxPrintDialogData data(*GetPrintData());
    auto* preview = new wxPrintPreview(shown.release(), printed.release(), &data);
    if (!preview->IsOk()) {
        delete preview;
        return false;
    }
    // The framework's preview frame lays itself out around an empty canvas,
    // a strip of buttons, and adds " Preview" to a name that says it already.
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

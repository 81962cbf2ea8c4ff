#include "app/html_printing.h"

#include "common/window_placement.h"

#include <wx/print.h>
#include <wx/toplevel.h>

namespace {

// Room for a page at a readable zoom; never below what shows the controls
// and some of the page.
const wxSize kPreviewSize(800, 900);
const wxSize kMinPreviewSize(500, 400);

} // namespace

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

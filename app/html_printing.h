// The main frame's print object: the framework's HTML printing with a
// preview window of a usable size, titled with the object's own name.
#pragma once

#include <wx/html/htmprint.h>

class OrvikHtmlPrinting : public wxHtmlEasyPrinting {
public:
    using wxHtmlEasyPrinting::wxHtmlEasyPrinting;

protected:
    // The framework's preview frame lays itself out around an empty canvas,
    // a strip of buttons, and adds " Preview" to a name that says it already.
    bool DoPreview(wxHtmlPrintout* printout1, wxHtmlPrintout* printout2) override;
};

// The main frame's printing object: the printer and page settings that the
// stored preferences and Page Setup keep, and the print and preview runs of
// a script's printout with them.
#pragma once

#include <wx/html/htmprint.h>

#include <memory>

class wxPrintout;

class OrvikHtmlPrinting : public wxHtmlEasyPrinting {
public:
    using wxHtmlEasyPrinting::wxHtmlEasyPrinting;

    // Hides the base's setter, which keeps the mode to itself; printing
    // needs it too.
    void SetPromptMode(PromptMode mode);

    // Prints with the print dialog on all pages: the framework's dialog
    // data chooses the pages 1 to 0 otherwise, which the generic print
    // dialog offers as they are.
    bool Print(std::unique_ptr<wxPrintout> printout);
    // Shows the preview frame, which owns both printouts from then on; the
    // second one prints from it.
    bool Preview(std::unique_ptr<wxPrintout> shown, std::unique_ptr<wxPrintout> printed);

private:
    PromptMode m_prompt_mode = Prompt_Always;
};

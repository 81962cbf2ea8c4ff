// The "Function Tips" window: a few lines on how a command goes into a
// script, shown below the pointer until the next click or key.
#pragma once

#include <wx/eventfilter.h>
#include <wx/popupwin.h>

// It takes no grab, unlike a wxTipWindow: the click that closes it still
// reaches whatever it lands on, and every later click does too.
class OrvikFunctionTips : public wxPopupWindow, public wxEventFilter {
public:
    // Shows the text, wrapped at `max_width`, below the mouse pointer.
    // `self` is cleared when the window closes.
    OrvikFunctionTips(wxWindow* parent, const wxString& text, int max_width,
                      OrvikFunctionTips** self);
    ~OrvikFunctionTips() override;

    // Hides the window and destroys it once the event at hand is done.
    void Close();

    int FilterEvent(wxEvent& event) override;

private:
    OrvikFunctionTips** m_self;
    bool m_closed = false;
};

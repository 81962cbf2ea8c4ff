/*
 * Shows a modal wxMessageDialog through ShowModalWithTitle and turns its result id into the wxYES,
 * wxNO, wxOK, wxHELP or wxCANCEL code that wxMessageBox gives.
 */
#include "platform/message_box.h"

#include "platform/window.h"

#include <wx/msgdlg.h>

int OrvikMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent)
{
    // The icon wxMessageBox would add when none is asked for.
    if ((style & wxICON_MASK) == 0)
        style |= (style & wxYES) != 0 ? wxICON_QUESTION : wxICON_INFORMATION;
    wxMessageDialog dialog(parent, message, caption, style);
    switch (ShowModalWithTitle(dialog, caption)) {
    case wxID_YES:
        return wxYES;
    case wxID_NO:
        return wxNO;
    case wxID_OK:
        return wxOK;
    case wxID_HELP:
        return wxHELP;
    default:
        return wxCANCEL;
    }
}

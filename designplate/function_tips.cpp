/*
 * Shows a wrapped text in info-tip colours below the pointer and closes it at the first click, key
 * press or loss of activation anywhere in the application. The constructor shows the window and
 * then registers it as an application-wide event filter. FilterEvent calls Close on a closing
 * event; Close removes the filter, clears the owner's pointer, hides the window and schedules its
 * destruction. The destructor repeats the first two steps only if Close never ran.
 */
#include "designplate/function_tips.h"

#include <wx/app.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

OrvikFunctionTips::OrvikFunctionTips(wxWindow* parent, const wxString& text, int max_width,
                                     OrvikFunctionTips** self)
    : wxPopupWindow(parent, wxBORDER_SIMPLE), m_self(self)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    auto* label = new wxStaticText(this, wxID_ANY, text);
    label->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    label->Wrap(FromDIP(max_width));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(label, 0, wxALL, 3);
    SetSizerAndFit(sizer);
    // Below the pointer, like a tooltip, and kept on the screen.
    Position(wxGetMousePosition(), wxSize(0, wxSystemSettings::GetMetric(wxSYS_CURSOR_Y, this)));
    Show();
    // Added last, after Show, so from here on every event in the application passes through
    // FilterEvent.
    wxEvtHandler::AddFilter(this);
}

OrvikFunctionTips::~OrvikFunctionTips()
{
    // m_closed means Close has already removed the filter, so it is removed here only for a window
    // destroyed without Close.
    if (!m_closed)
        wxEvtHandler::RemoveFilter(this);
    // Cleared only while it still points here, so a newer tip the owner has stored since is left
    // alone.
    if (m_self && *m_self == this)
        *m_self = nullptr;
}

void OrvikFunctionTips::Close()
{
    if (m_closed)
        return;
    m_closed = true;
    wxEvtHandler::RemoveFilter(this);
    if (m_self && *m_self == this)
        *m_self = nullptr;
    Hide();
    // Deferred destruction, because Close runs inside FilterEvent while that event is still being
    // dispatched.
    wxTheApp->ScheduleForDestruction(this);
}

int OrvikFunctionTips::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    const bool closes = type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN ||
                        type == wxEVT_MIDDLE_DOWN || type == wxEVT_AUX1_DOWN ||
                        type == wxEVT_AUX2_DOWN || type == wxEVT_KEY_DOWN ||
                        (type == wxEVT_ACTIVATE && !static_cast<wxActivateEvent&>(event).GetActive());
    // The event goes on as if the window were not there.
    if (closes)
        Close();
    return Event_Skip;
}

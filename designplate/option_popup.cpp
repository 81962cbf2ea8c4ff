#include "designplate/option_popup.h"

#include "designplate/wizard_arguments.h"
#include "platform/message_box.h"

#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/listbox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>

namespace {

enum { ID_OPTION_LIST = 600 };

// How many entries the popup shows without scrolling.
constexpr unsigned kShownEntries = 5;

// Entries that run a command instead of being a value.
bool IsCommandChoice(const wxString& choice)
{
    return choice == "Browse Folder..." || choice == "Browse Registry..." ||
           choice == "Select Color...";
}

} // namespace

OrvikSecondClickGuard::OrvikSecondClickGuard()
{
    wxEvtHandler::AddFilter(this);
}

OrvikSecondClickGuard::~OrvikSecondClickGuard()
{
    wxEvtHandler::RemoveFilter(this);
}

void OrvikSecondClickGuard::Arm(const wxPoint& screen_point)
{
    const int time = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
    m_armed = true;
    m_swallowing = false;
    m_point = screen_point;
    m_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(time > 0 ? time : 500);
}

int OrvikSecondClickGuard::FilterEvent(wxEvent& event)
{
    if (!m_armed)
        return Event_Skip;
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_LEFT_DOWN && type != wxEVT_LEFT_DCLICK && type != wxEVT_LEFT_UP)
        return Event_Skip;
    if (m_swallowing) {
        if (type == wxEVT_LEFT_UP)
            m_armed = false;
        return Event_Processed;
    }
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (type == wxEVT_LEFT_UP || !window)
        return Event_Skip;
    // A second click comes soon and near the first, as the system counts a
    // double click.
    const wxPoint at = window->ClientToScreen(static_cast<wxMouseEvent&>(event).GetPosition());
    const int reach = std::max(wxSystemSettings::GetMetric(wxSYS_DCLICK_X), 4);
    m_armed = false;
    if (std::chrono::steady_clock::now() > m_until || std::abs(at.x - m_point.x) > reach ||
        std::abs(at.y - m_point.y) > reach)
        return Event_Skip;
    m_armed = true;
    m_swallowing = true;
    return Event_Processed;
}

OrvikOptionPopup::OrvikOptionPopup(wxWindow* parent, wxWindowID id, const wxPoint& anchor)
    : wxPopupTransientWindow(parent, wxBORDER_NONE)
{
    SetId(id);
    SetName("dialog");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_list = new wxListBox(this, ID_OPTION_LIST, wxDefaultPosition, wxSize(150, 80), 0, nullptr,
                           wxLB_SINGLE, wxDefaultValidator, "listBox");
    sizer->Add(m_list, 1, wxEXPAND | wxALL, 1);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    Move(anchor.x - GetSize().x, anchor.y);
    // Shows as a thin frame around the list, in the theme's text colour.
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));

    // A click chooses where the button comes up, even on the entry GTK has
    // marked already (which sends no selection event); keys only move the
    // mark, and GTK's list turns Enter into an activation.
    m_list->Bind(wxEVT_LEFT_UP, &OrvikOptionPopup::OnListMouseUp, this);
    m_list->Bind(wxEVT_LISTBOX_DCLICK, &OrvikOptionPopup::OnListActivated, this);
    m_list->Bind(wxEVT_KEY_DOWN, &OrvikOptionPopup::OnListKeyDown, this);
}

void OrvikOptionPopup::AddOption(const wxString& text)
{
    m_list->Append(text);
}

wxRect PlaceOptionPopup(const wxRect& current, const wxSize& list_best, unsigned count)
{
    const int width = list_best.x + 20;
    // Up to five entries all show: GTK's rows are taller than a character,
    // and the list's best height counts them; more entries scroll.
    const int height = count <= kShownEntries ? list_best.y + 2 : current.height;
    // The right edge stays where it is.
    return wxRect(current.x + current.width - width, current.y, width, height);
}

bool OrvikOptionPopup::Show(bool show)
{
    if (show && m_list)
        SetSize(PlaceOptionPopup(GetRect(), m_list->GetBestSize(), m_list->GetCount()));
    return wxPopupTransientWindow::Show(show);
}

void OrvikOptionPopup::OnListMouseUp(wxMouseEvent& event)
{
    event.Skip();
    const int index = m_list->HitTest(event.GetPosition());
    if (IsShown() && index != wxNOT_FOUND) {
        m_second_click.Arm(m_list->ClientToScreen(event.GetPosition()));
        Choose(m_list->GetString(index));
    }
}

void OrvikOptionPopup::OnListKeyDown(wxKeyEvent& event)
{
    if (!HandleKey(event.GetKeyCode()))
        event.Skip();
}

bool OrvikOptionPopup::HandleKey(int key_code)
{
    const int count = static_cast<int>(m_list->GetCount());
    const int marked = m_list->GetSelection();
    // Entries a page key moves over: the ones in view.
    const int page = std::max(1, m_list->GetClientSize().y / std::max(1, m_list->GetCharHeight()));
    int next = marked;
    switch (key_code) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (marked != wxNOT_FOUND)
            Choose(m_list->GetString(marked));
        return true;
    case WXK_ESCAPE:
        Dismiss();
        return true;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        next = marked + 1;
        break;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        next = marked == wxNOT_FOUND ? 0 : marked - 1;
        break;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        next = marked + page;
        break;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        next = marked - page;
        break;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        next = 0;
        break;
    case WXK_END:
    case WXK_NUMPAD_END:
        next = count - 1;
        break;
    default:
        return false;
    }
    if (count > 0) {
        next = std::clamp(next, 0, count - 1);
        m_list->SetSelection(next);
        m_list->EnsureVisible(next);
    }
    return true;
}

void OrvikOptionPopup::OnListActivated(wxCommandEvent& event)
{
    // A double click's first click has chosen already.
    if (IsShown() && event.GetInt() != wxNOT_FOUND)
        Choose(m_list->GetString(event.GetInt()));
}

void OrvikOptionPopup::Choose(const wxString& choice)
{
    Dismiss();
    wxTextCtrl* target = m_target;
    if (!target)
        return;
    if (m_chosen)
        m_chosen();
    if (m_joining) {
        if (!target->GetValue().empty())
            target->AppendText("|");
        target->AppendText(choice);
        return;
    }
    if (!IsCommandChoice(choice)) {
        target->SetValue(choice);
        return;
    }
    // Their dialogs come once this handler is done and the popup's grab is
    // gone; the wizard may destroy the popup meanwhile.
    wxWindow* parent = GetParent();
    wxWeakRef<wxWindow> weak_parent(parent);
    wxWeakRef<wxTextCtrl> weak_target(target);
    parent->CallAfter([weak_parent, weak_target, choice] {
        if (weak_parent && weak_target)
            RunOptionChoice(weak_parent, weak_target, choice);
    });
}

void RunOptionChoice(wxWindow* parent, wxTextCtrl* target, const wxString& choice)
{
    if (choice == "Browse Folder...") {
        wxDirDialog dialog(parent, "Select a Directory", wxString(), wxDD_NEW_DIR_BUTTON);
        if (dialog.ShowModal() == wxID_OK)
            target->SetValue(dialog.GetPath());
    } else if (choice == "Browse Registry...") {
        OrvikMessageBox("Coming soon: Browse Registry", "Message", wxOK | wxCENTRE, parent);
    } else if (choice == "Select Color...") {
        wxColourDialog dialog(parent);
        dialog.SetTitle("Select Color");
        if (dialog.ShowModal() == wxID_OK) {
            const wxColour colour = dialog.GetColourData().GetColour();
            target->SetValue(ColourArgument(colour.Red(), colour.Green(), colour.Blue()));
        }
    } else {
        target->SetValue(choice);
    }
}

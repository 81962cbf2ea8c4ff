#include "designplate/option_popup.h"

#include "designplate/wizard_arguments.h"
#include "platform/message_box.h"

#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace {

enum { ID_OPTION_LIST = 600 };

// How many entries the popup shows without scrolling.
constexpr unsigned kShownEntries = 5;

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(OrvikOptionPopup, wxDialog)
    EVT_LISTBOX(ID_OPTION_LIST, OrvikOptionPopup::OnListSelected)
    EVT_ACTIVATE(OrvikOptionPopup::OnActivate)
wxEND_EVENT_TABLE()
    // clang-format on

    OrvikOptionPopup::OrvikOptionPopup(wxWindow* parent, wxWindowID id, const wxPoint& anchor)
    : wxDialog(parent, id, "Combobox", anchor, wxDefaultSize, wxSYSTEM_MENU, "dialog")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_list = new wxListBox(this, ID_OPTION_LIST, wxDefaultPosition, wxSize(150, 80), 0, nullptr,
                           wxLB_SINGLE, wxDefaultValidator, "listBox");
    sizer->Add(m_list, 1, wxEXPAND | wxALL, 1);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    Move(anchor.x - GetSize().x, anchor.y);
    // Shows as a thin black frame around the list.
    SetBackgroundColour(*wxBLACK);
    m_list->SetFocus();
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
    if (show && m_list) {
        const wxRect place = PlaceOptionPopup(GetRect(), m_list->GetBestSize(), m_list->GetCount());
        SetSize(place);
        const bool changed = wxDialog::Show(true);
        // A window manager places a new window where it likes; asked again
        // once the window is mapped, it keeps the place asked for.
        SetSize(place);
        return changed;
    }
    return wxDialog::Show(show);
}

void OrvikOptionPopup::OnListSelected(wxCommandEvent& event)
{
    Choose(event.GetString());
    Show(false);
}

void OrvikOptionPopup::Choose(const wxString& choice)
{
    if (!m_target)
        return;
    if (m_joining) {
        if (!m_target->GetValue().empty())
            m_target->AppendText("|");
        m_target->AppendText(choice);
        return;
    }
    if (choice == "Browse Folder...") {
        wxDirDialog dialog(this, "Select a Directory", wxString(), wxDD_NEW_DIR_BUTTON);
        if (dialog.ShowModal() == wxID_OK)
            m_target->SetValue(dialog.GetPath());
    } else if (choice == "Browse Registry...") {
        OrvikMessageBox("Coming soon: Browse Registry", "Message", wxOK | wxCENTRE);
    } else if (choice == "Select Color...") {
        wxColourDialog dialog(this);
        dialog.SetTitle("Select Color");
        if (dialog.ShowModal() == wxID_OK) {
            const wxColour colour = dialog.GetColourData().GetColour();
            m_target->SetValue(ColourArgument(colour.Red(), colour.Green(), colour.Blue()));
        }
    } else {
        m_target->SetValue(choice);
    }
}

void OrvikOptionPopup::OnActivate(wxActivateEvent& event)
{
    if (!event.GetActive())
        Show(false);
    event.Skip();
}

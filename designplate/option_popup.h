// The list of choices that drops out of a function wizard row's "Select"
// button, like the open list of a combo box.
#pragma once

#include <wx/dialog.h>
#include <wx/weakref.h>

#include <wx/gdicmn.h>

class wxListBox;
class wxTextCtrl;

class OrvikOptionPopup : public wxDialog {
public:
    // The popup's right edge stands at the anchor (screen coordinates).
    OrvikOptionPopup(wxWindow* parent, wxWindowID id, const wxPoint& anchor);

    void AddOption(const wxString& text);
    // A choice is appended after a "|" instead of replacing the text.
    void SetJoining(bool joining) { m_joining = joining; }
    void SetTarget(wxTextCtrl* target) { m_target = target; }
    wxListBox* GetList() const { return m_list; }

    // Fits the popup to its entries before it shows.
    bool Show(bool show = true) override;

private:
    void OnListSelected(wxCommandEvent& event);
    void OnActivate(wxActivateEvent& event);
    void Choose(const wxString& choice);

    wxListBox* m_list = nullptr;
    wxWeakRef<wxTextCtrl> m_target;
    bool m_joining = false;

    wxDECLARE_EVENT_TABLE();
};

// Where the popup goes when it shows: as wide as its entries need, its right
// edge kept, every entry in view when there are at most five.
wxRect PlaceOptionPopup(const wxRect& current, const wxSize& list_best, unsigned count);

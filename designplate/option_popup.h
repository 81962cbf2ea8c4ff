// The list of choices that drops out of a function wizard row's "Select"
// button, like the open list of a combo box.
#pragma once

#include <wx/eventfilter.h>
#include <wx/gdicmn.h>
#include <wx/popupwin.h>
#include <wx/weakref.h>

#include <chrono>
#include <functional>

class wxListBox;
class wxTextCtrl;

// Swallows the second click of a double click whose first click chose an
// entry: the popup has gone by then, and the click would land on whatever
// lies under it. Registered as long as it lives; armed by a choice.
class OrvikSecondClickGuard : public wxEventFilter {
public:
    OrvikSecondClickGuard();
    ~OrvikSecondClickGuard() override;
    OrvikSecondClickGuard(const OrvikSecondClickGuard&) = delete;
    OrvikSecondClickGuard& operator=(const OrvikSecondClickGuard&) = delete;

    // A click chose at this screen point.
    void Arm(const wxPoint& screen_point);
    int FilterEvent(wxEvent& event) override;

private:
    bool m_armed = false;
    // A press was swallowed: its double click and release go as well.
    bool m_swallowing = false;
    wxPoint m_point;
    std::chrono::steady_clock::time_point m_until;
};

// A transient popup rather than a dialog: the wizard runs modally, and GTK's
// modal grab would keep every click and key from a window of its own.
class OrvikOptionPopup : public wxPopupTransientWindow {
public:
    // The popup's right edge stands at the anchor (screen coordinates).
    OrvikOptionPopup(wxWindow* parent, wxWindowID id, const wxPoint& anchor);

    void AddOption(const wxString& text);
    // A choice is appended after a "|" instead of replacing the text.
    void SetJoining(bool joining) { m_joining = joining; }
    void SetTarget(wxTextCtrl* target) { m_target = target; }
    // Called once a choice has been made, the popup gone.
    void SetChosenHandler(std::function<void()> handler) { m_chosen = std::move(handler); }
    wxListBox* GetList() const { return m_list; }

    // Fits the popup to its entries before it shows.
    bool Show(bool show = true) override;

    // A key pressed while the popup is open: the arrows, page keys, Home and
    // End move the mark, Enter takes the marked entry, Escape closes the
    // popup. GTK leaves the keyboard with the wizard, which passes its keys
    // on; false for any other key.
    bool HandleKey(int key_code);

private:
    void OnListMouseUp(wxMouseEvent& event);
    void OnListActivated(wxCommandEvent& event);
    void OnListKeyDown(wxKeyEvent& event);
    void Choose(const wxString& choice);

    wxListBox* m_list = nullptr;
    wxWeakRef<wxTextCtrl> m_target;
    bool m_joining = false;
    std::function<void()> m_chosen;
    OrvikSecondClickGuard m_second_click;
};

// Where the popup goes when it shows: as wide as its entries need, its right
// edge kept, every entry in view when there are at most five.
wxRect PlaceOptionPopup(const wxRect& current, const wxSize& list_best, unsigned count);

// Runs the popup's command entries ("Browse Folder...", "Select Color...",
// "Browse Registry...") with the wizard as the parent of their dialogs; any
// other entry simply becomes the text. The popup has closed by then.
void RunOptionChoice(wxWindow* parent, wxTextCtrl* target, const wxString& choice);

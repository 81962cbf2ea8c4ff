// A choice of one path among thousands: the installed files of a large folder.
// The native choice measures every entry it holds, which takes minutes for
// 20,000 files; this one draws only the rows in sight, in a list whose rows
// all have the same height, and finds entries by what the user types while
// the list is open.
#pragma once

#include <wx/arrstr.h>
#include <wx/combo.h>
#include <wx/string.h>

#include <unordered_map>

class OrvikPathChoice : public wxComboCtrl {
public:
    OrvikPathChoice(wxWindow* parent, wxWindowID id, const wxSize& size);

    // The choice's own operations, as wxChoice has them.
    void Set(const wxArrayString& items);
    void Append(const wxString& item);
    void Clear();
    unsigned GetCount() const { return static_cast<unsigned>(m_items.size()); }
    wxString GetString(unsigned index) const;
    const wxArrayString& GetStrings() const { return m_items; }
    int GetSelection() const { return m_selection; }
    void SetSelection(int index);
    wxString GetStringSelection() const;
    // Exact text first, then without regard to case, as wxChoice finds it.
    bool SetStringSelection(const wxString& text);
    int FindString(const wxString& text, bool case_sensitive = false) const;

    // Selects the entry as a user does: sends wxEVT_CHOICE when it changed.
    void SelectByUser(int index);

private:
    void OnPaint(wxPaintEvent& event);

    wxArrayString m_items;
    // The first entry of each text, so that finding one does not read them all.
    std::unordered_map<wxString, int> m_index;
    int m_selection = wxNOT_FOUND;
};

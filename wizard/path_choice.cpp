/*
 * A read-only combo control that looks like a native choice but opens a list of paths the user can
 * search by typing. OrvikPathChoice holds the entries with a map from each entry to its index, and
 * paints itself as a button with a drop arrow; the popup paints the text inside it. PathListPopup
 * shows the entries whose text holds the typed filter, keeps their indices in m_shown, and hands a
 * pick back through SelectByUser, which sends wxEVT_CHOICE only when the selection changes.
 */
#include "wizard/path_choice.h"

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/vlbox.h>

#include <algorithm>
#include <vector>

namespace {

// The rows in sight at once; the list scrolls for the rest.
constexpr int kVisibleRows = 12;

// The open list: the entries that hold what the user typed since it opened,
// all of them before a key is typed. Typing goes to the list, which the
// control's own text area shows as the search.
class PathListPopup : public wxVListBox, public wxComboPopup {
public:
    bool Create(wxWindow* parent) override
    {
        // wxWANTS_CHARS lets Enter, Escape and Backspace reach OnKeyDown.
        if (!wxVListBox::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxBORDER_SIMPLE | wxWANTS_CHARS))
            return false;
        SetFont(m_combo->GetFont());
        m_rowHeight = GetCharHeight() + 6;
        Bind(wxEVT_MOTION, &PathListPopup::OnMotion, this);
        Bind(wxEVT_LEFT_UP, &PathListPopup::OnLeftUp, this);
        Bind(wxEVT_KEY_DOWN, &PathListPopup::OnKeyDown, this);
        Bind(wxEVT_CHAR, &PathListPopup::OnChar, this);
        return true;
    }

    wxWindow* GetControl() override { return this; }
    // The list is created when it is first opened, so m_combo is already set when Create uses its
    // font.
    bool LazyCreate() override { return true; }
    wxString GetStringValue() const override { return Choice()->GetStringSelection(); }

    wxSize GetAdjustedSize(int min_width, int, int max_height) override
    {
        // At least one row even when the choice is empty, at most 12, e.g. 5 entries at 20 pixels
        // a row give 102 pixels, 2 of them for the border.
        const int rows = std::clamp(static_cast<int>(Choice()->GetCount()), 1, kVisibleRows);
        return wxSize(min_width, std::min(max_height, rows * m_rowHeight + 2));
    }

    void OnPopup() override
    {
        // Every entry is shown again each time the list opens.
        m_filter.clear();
        Refilter();
    }

    void OnDismiss() override
    {
        m_filter.clear();
        // Repainting the closed control makes it show the chosen entry again instead of the
        // search.
        m_combo->Refresh();
    }

    // A closed list: the arrow keys step through the entries, as in a
    // choice.
    void OnComboKeyEvent(wxKeyEvent& event) override
    {
        const int key = event.GetKeyCode();
        const int step = (key == WXK_DOWN || key == WXK_NUMPAD_DOWN) ? 1
                         : (key == WXK_UP || key == WXK_NUMPAD_UP)   ? -1
                                                                     : 0;
        OrvikPathChoice* choice = Choice();
        const int count = static_cast<int>(choice->GetCount());
        if (step == 0 || count == 0) {
            event.Skip();
            return;
        }
        const int current = choice->GetSelection();
        // With nothing chosen either arrow picks the first entry. The clamp stops at the ends,
        // where SelectByUser sees no change and sends no event.
        const int next = current == wxNOT_FOUND ? 0 : current + step;
        choice->SelectByUser(std::clamp(next, 0, count - 1));
    }

    // Typing on the closed list opens it with the search begun.
    void OnComboCharEvent(wxKeyEvent& event) override
    {
        const wxString typed = Typed(event);
        if (typed.empty()) {
            event.Skip();
            return;
        }
        // The list opens with the typed character as the whole filter.
        m_combo->Popup();
        m_filter = typed;
        Refilter();
    }

    // The text of the closed control: the chosen entry, or while the user
    // types in the open list, what is searched for.
    void PaintComboControl(wxDC& dc, const wxRect& rect) override
    {
        // E.g. the filter "bin" matching 3 of 40 entries shows "Find: bin  (3 of 40)".
        const wxString text = m_combo->IsPopupShown() && !m_filter.empty()
                                  ? wxString::Format("Find: %s  (%zu of %u)", m_filter,
                                                     m_shown.size(), Choice()->GetCount())
                                  : Choice()->GetStringSelection();
        // A path is known by its end: the middle gives way.
        dc.DrawText(wxControl::Ellipsize(text, dc, wxELLIPSIZE_MIDDLE, rect.width), rect.x,
                    rect.y + (rect.height - dc.GetCharHeight()) / 2);
    }

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t row) const override
    {
        // Rows past m_shown are not drawn.
        if (row >= m_shown.size())
            return;
        dc.SetTextForeground(wxSystemSettings::GetColour(
            IsSelected(row) ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT));
        wxDCClipper clip(dc, rect);
        dc.DrawText(Choice()->GetString(m_shown[row]), rect.x + 4,
                    rect.y + (rect.height - dc.GetCharHeight()) / 2);
    }

    wxCoord OnMeasureItem(size_t) const override { return m_rowHeight; }

private:
    OrvikPathChoice* Choice() const { return static_cast<OrvikPathChoice*>(m_combo); }

    static wxString Typed(const wxKeyEvent& event)
    {
        const wxChar c = event.GetUnicodeKey();
        // Control characters, DEL and keys held with a modifier type nothing and go on as usual;
        // Shift does not count as a modifier here, so capitals still type.
        if (c < 32 || c == 127 || event.HasModifiers())
            return wxString();
        return wxString(c);
    }

    void Refilter()
    {
        const wxArrayString& items = Choice()->GetStrings();
        m_shown.clear();
        // A case-insensitive substring match, e.g. "BIN" finds "C:\App\bin\tool.exe"; an empty
        // filter keeps every entry.
        const wxString needle = m_filter.Lower();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (needle.empty() || items[i].Lower().Contains(needle))
                m_shown.push_back(i);
        SetItemCount(m_shown.size());
        // The chosen entry when it is among them, else the first match.
        int row = wxNOT_FOUND;
        const int chosen = Choice()->GetSelection();
        // m_shown is ascending, so lower_bound finds the chosen index when it is shown.
        const auto found =
            std::lower_bound(m_shown.begin(), m_shown.end(), static_cast<std::size_t>(chosen));
        // With no filter and no chosen entry shown, no row is highlighted; with a filter, the
        // first match is.
        if (chosen != wxNOT_FOUND && found != m_shown.end() &&
            *found == static_cast<std::size_t>(chosen))
            row = static_cast<int>(found - m_shown.begin());
        else if (!m_filter.empty() && !m_shown.empty())
            row = 0;
        SetSelection(row); // scrolled into sight
        Refresh();
        m_combo->Refresh();
    }

    void Pick(int row)
    {
        // A click outside any row, or Enter with no row highlighted, only closes the list.
        if (row < 0 || static_cast<std::size_t>(row) >= m_shown.size()) {
            Dismiss();
            return;
        }
        const int index = static_cast<int>(m_shown[row]);
        Choice()->SelectByUser(index);
        Dismiss();
    }

    void OnMotion(wxMouseEvent& event)
    {
        // The row under the mouse is highlighted, so Enter or a release picks it.
        const int row = VirtualHitTest(event.GetY());
        if (row != wxNOT_FOUND && row != GetSelection())
            SetSelection(row);
        event.Skip();
    }

    void OnLeftUp(wxMouseEvent& event) { Pick(VirtualHitTest(event.GetY())); }

    void OnKeyDown(wxKeyEvent& event)
    {
        switch (event.GetKeyCode()) {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            Pick(GetSelection());
            return;
        case WXK_ESCAPE:
            Dismiss();
            return;
        // Backspace removes the filter's last character; with an empty filter it does nothing.
        case WXK_BACK:
            if (!m_filter.empty()) {
                m_filter.RemoveLast();
                Refilter();
            }
            return;
        default:
            event.Skip();
        }
    }

    void OnChar(wxKeyEvent& event)
    {
        const wxString typed = Typed(event);
        if (typed.empty()) {
            event.Skip();
            return;
        }
        m_filter += typed;
        Refilter();
    }

    int m_rowHeight = 20;
    wxString m_filter;
    // Indices of the shown entries, ascending.
    std::vector<std::size_t> m_shown;
};

} // namespace

// wxCB_READONLY: the user cannot edit the text; it changes only through SetSelection.
OrvikPathChoice::OrvikPathChoice(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxComboCtrl(parent, id, wxString(), wxDefaultPosition, size, wxCB_READONLY)
{
    SetPopupControl(new PathListPopup);
    // Drawn as the native choices beside it are, not as a text field.
    Bind(wxEVT_PAINT, &OrvikPathChoice::OnPaint, this);
    // Focus changes repaint the control so the focused state in OnPaint shows.
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        Refresh();
        event.Skip();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        Refresh();
        event.Skip();
    });
}

void OrvikPathChoice::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxRect rect(GetClientSize());
    int flags = 0;
    if (!IsEnabled())
        flags |= wxCONTROL_DISABLED;
    if (HasFocus())
        flags |= wxCONTROL_FOCUSED;
    if (IsPopupShown())
        flags |= wxCONTROL_PRESSED;
    // A button with a drop arrow, as GTK draws its own choice.
    wxRendererNative& renderer = wxRendererNative::Get();
    // The whole client area is painted by hand each time, with the control's disabled, focused and
    // open states passed to the renderer.
    renderer.DrawPushButton(this, dc, rect, flags);
    const int margin = GetCharWidth();
    const int arrow = rect.height / 2;
    renderer.DrawDropArrow(
        this, dc, wxRect(rect.GetRight() - margin - arrow, rect.y, arrow, rect.height), flags);
    dc.SetFont(GetFont());
    dc.SetTextForeground(
        wxSystemSettings::GetColour(IsEnabled() ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_GRAYTEXT));
    wxRect text = rect;
    text.x += margin;
    // The text keeps a margin on the left and the arrow plus two margins on the right, e.g. char
    // width 8 and height 28 give an arrow of 14, with text from x 8 and 38 pixels less width.
    text.width -= margin + arrow + 2 * margin;
    wxDCClipper clip(dc, text);
    // The popup is set in the constructor, so it is there to paint the text: the choice or the
    // search.
    GetPopupControl()->PaintComboControl(dc, text);
}

void OrvikPathChoice::Set(const wxArrayString& items)
{
    // The map lets FindString find an exact entry without a scan. emplace keeps the first index of
    // a repeated entry, so two equal paths map to the lower index.
    m_items = items;
    m_index.clear();
    m_index.reserve(m_items.size());
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_index.emplace(m_items[i], static_cast<int>(i));
    // New entries always start with no selection.
    SetSelection(wxNOT_FOUND);
}

void OrvikPathChoice::Append(const wxString& item)
{
    m_items.Add(item);
    // The selection is left as it is.
    m_index.emplace(item, static_cast<int>(m_items.size() - 1));
}

void OrvikPathChoice::Clear()
{
    Set(wxArrayString());
}

wxString OrvikPathChoice::GetString(unsigned index) const
{
    return index < m_items.size() ? m_items[index] : wxString();
}

void OrvikPathChoice::SetSelection(int index)
{
    // Any index out of range, e.g. -5 or the entry count, means no selection and an empty text.
    if (index < 0 || static_cast<std::size_t>(index) >= m_items.size())
        index = wxNOT_FOUND;
    m_selection = index;
    SetText(index == wxNOT_FOUND ? wxString() : m_items[index]);
}

wxString OrvikPathChoice::GetStringSelection() const
{
    return m_selection == wxNOT_FOUND ? wxString() : m_items[m_selection];
}

bool OrvikPathChoice::SetStringSelection(const wxString& text)
{
    // An exact match first, then one without regard to case.
    int index = FindString(text, true);
    if (index == wxNOT_FOUND)
        index = FindString(text, false);
    if (index == wxNOT_FOUND)
        return false;
    SetSelection(index);
    return true;
}

int OrvikPathChoice::FindString(const wxString& text, bool case_sensitive) const
{
    const auto found = m_index.find(text);
    if (found != m_index.end())
        return found->second;
    if (case_sensitive)
        return wxNOT_FOUND;
    // Without regard to case the entries are scanned, and the first match wins.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].CmpNoCase(text) == 0)
            return static_cast<int>(i);
    return wxNOT_FOUND;
}

void OrvikPathChoice::SelectByUser(int index)
{
    // Choosing the entry already chosen sends no event.
    if (index == m_selection)
        return;
    SetSelection(index);
    // Sent like a native choice's event, with the new index and its text, so handlers for
    // wxEVT_CHOICE work unchanged.
    wxCommandEvent event(wxEVT_CHOICE, GetId());
    event.SetEventObject(this);
    event.SetInt(m_selection);
    event.SetString(GetStringSelection());
    ProcessWindowEvent(event);
}

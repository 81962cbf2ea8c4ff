#include "app/file_notebook.h"

#include "common/command_ids.h"
#include "platform/paths.h"
#include "platform/window.h"

#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <cstdlib>

wxDEFINE_EVENT(EVT_FILENOTEBOOK_TAB_SELECTED, wxNotebookEvent);

// clang-format off
wxBEGIN_EVENT_TABLE(OrvikFileNotebook, wxNotebook)
    EVT_RIGHT_UP(OrvikFileNotebook::OnRightUp)
    EVT_RIGHT_DOWN(OrvikFileNotebook::OnRightDown)
    EVT_LEFT_DOWN(OrvikFileNotebook::OnLeftDown)
    EVT_LEFT_UP(OrvikFileNotebook::OnLeftUp)
    EVT_MOTION(OrvikFileNotebook::OnMotion)
    EVT_MIDDLE_UP(OrvikFileNotebook::OnMiddleUp)
    EVT_LEAVE_WINDOW(OrvikFileNotebook::OnLeave)
    EVT_MOUSEWHEEL(OrvikFileNotebook::OnMouseWheel)
    EVT_NOTEBOOK_PAGE_CHANGING(wxID_ANY, OrvikFileNotebook::OnPageChanging)
wxEND_EVENT_TABLE()
    // clang-format on

    OrvikFileNotebook::OrvikFileNotebook(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                         const wxSize& size, long style, const wxString& name)
    : wxNotebook(parent, id, pos, size, style, name)
{
    // Tabs are for the pointer; the keyboard stays with the editor, also
    // while a scroll arrow is pressed.
    SetCanFocus(false);
    TakeWheelEvents(this);
}

OrvikFileNotebook::~OrvikFileNotebook() = default;

// --- Tabs --------------------------------------------------------------------

namespace {

// A tab's page: empty, and never the keyboard's.
class OrvikTabPage : public wxWindow {
public:
    explicit OrvikTabPage(wxWindow* parent)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(0, 0), 0)
    {
        // GTK gives a window's first focus, and the focus of a page switched
        // away from, to whatever takes it, and typing would then go nowhere.
        SetCanFocus(false);
    }

    // The notebook hands the focus to each page it turns to, also when the
    // tab follows a document that the program made current and focused.
    // GTK keeps the keyboard where it was, but the page would be taken for
    // the focused window from then on (by F1, Find and the window's own
    // bookkeeping) until the keyboard moves again.
    void SetFocus() override {}
};

} // namespace

wxWindow* OrvikFileNotebook::NewPage()
{
    return new OrvikTabPage(this);
}

void OrvikFileNotebook::LayOutTabs()
{
    m_layout_due = false;
    LayOutNow(this);
}

void OrvikFileNotebook::LayOutTabsSoon()
{
    if (m_layout_due)
        return;
    m_layout_due = true;
    CallAfter([this] {
        if (m_layout_due)
            LayOutTabs();
    });
}

int OrvikFileNotebook::FindTab(const wxString& path) const
{
    // Paths are compared as the file system compares them: exactly.
    for (size_t i = 0; i < m_paths.size(); ++i) {
        if (m_paths[i] == path)
            return static_cast<int>(i);
    }
    return -1;
}

wxString OrvikFileNotebook::MakeTabLabel(const wxString& path, bool modified) const
{
    // One line, whatever the name holds: a line break would make the tab
    // two lines high in a bar of one.
    wxString label;
    for (const wxUniChar c : DisplayFileName(wxFileName(path).GetFullName()))
        label += c.GetValue() < 0x20 || c.GetValue() == 0x7F ? wxUniChar(' ') : c;
    if (modified)
        label += m_marker;
    return label;
}

bool OrvikFileNotebook::AddTab(const wxString& path, bool modified)
{
    SetTab(FindTab(path), path, modified);
    return true;
}

int OrvikFileNotebook::SetTab(int index, const wxString& path, bool modified)
{
    const wxString label = MakeTabLabel(path, modified);
    if (index < 0) {
        m_paths.push_back(path);
        const wxRecursionGuard native(m_native_change);
        AddPage(NewPage(), label, false);
        // Only a first tab becomes current as it is added: it is placed at
        // once, the others before the loop's next turn.
        if (GetPageCount() == 1)
            LayOutTabs();
        else
            LayOutTabsSoon();
        return GetSelection();
    }
    SetPageText(index, label);
    m_paths[index] = path;
    return index;
}

bool OrvikFileNotebook::RelabelTab(int index, bool modified)
{
    if (index < 0 || static_cast<size_t>(index) >= m_paths.size())
        return true;
    const wxString label = MakeTabLabel(m_paths[index], modified);
    if (GetPageText(index) != label)
        SetPageText(index, label);
    return true;
}

bool OrvikFileNotebook::SelectTab(int index, bool modified)
{
    if (index < 0 || static_cast<size_t>(index) >= m_paths.size())
        return false;
    SetSelection(index, true);
    RelabelTab(index, modified);
    return true;
}

void OrvikFileNotebook::RemoveTab(const wxString& path)
{
    RemoveTabAt(FindTab(path));
}

void OrvikFileNotebook::RemoveTabAt(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_paths.size())
        return;
    m_paths.RemoveAt(index);
    const wxRecursionGuard native(m_native_change);
    DeletePage(index);
    LayOutTabs();
    if (m_hovered >= static_cast<int>(m_paths.size()))
        m_hovered = -1;
}

bool OrvikFileNotebook::RenameTab(const wxString& old_path, const wxString& new_path, bool modified)
{
    const int index = FindTab(old_path);
    if (index < 0)
        return false;
    SetTab(index, new_path, modified);
    return true;
}

wxString OrvikFileNotebook::GetTabPath(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_paths.size())
        return wxString();
    return m_paths[index];
}

int OrvikFileNotebook::SetSelection(size_t index, bool quiet)
{
    const int old = GetSelection();
    if (static_cast<int>(index) == old)
        return old;
    // ChangeSelection sends no notebook events; our own page-changing veto
    // must not stop it either.
    {
        const wxRecursionGuard native(m_native_change);
        ChangeSelection(index);
        // The newly current tab may lie beyond the shown ones, never placed.
        LayOutTabs();
    }
    if (!quiet)
        SendTabSelected(static_cast<int>(index), old);
    return old;
}

int OrvikFileNotebook::HitTestTab(const wxPoint& point) const
{
    long flags = 0;
    const int index = HitTest(point, &flags);
    return (flags & wxBK_HITTEST_ONPAGE) ? -1 : index;
}

void OrvikFileNotebook::MovePage(int from, int to)
{
    const int count = static_cast<int>(m_paths.size());
    if (from < 0 || from >= count || to < 0)
        return;
    const wxString label = GetPageText(from);
    const wxString path = m_paths[from];
    m_paths.RemoveAt(from);
    if (to >= count)
        to = count - 1;
    {
        const wxRecursionGuard native(m_native_change);
        DeletePage(from);
        InsertPage(to, NewPage(), label, false);
        LayOutTabs();
    }
    m_paths.Insert(path, to);
    SetSelection(to, false);
}

void OrvikFileNotebook::SendTabSelected(int selection, int old_selection)
{
    wxNotebookEvent event(EVT_FILENOTEBOOK_TAB_SELECTED, GetId(), selection, old_selection);
    event.SetEventObject(this);
    ProcessWindowEvent(event);
}

void OrvikFileNotebook::SetTipText(const wxString& text)
{
    if (GetToolTipText() != text)
        SetToolTip(text);
}

// --- Mouse -------------------------------------------------------------------

void OrvikFileNotebook::OnLeftDown(wxMouseEvent& event)
{
    m_press_point = event.GetPosition();
    m_pressed_tab = HitTestTab(m_press_point);
    m_dragging = false;
    // A press on a tab never reaches the native control: only we select
    // tabs. Elsewhere (the scroll arrows) it does, and the page it turns to
    // comes back through the page-changing event.
    if (m_pressed_tab < 0) {
        event.Skip();
        return;
    }
    SetTipText(wxString());
    SetSelection(m_pressed_tab, false);
    // A click on the tab that is already selected activates its document too.
    SendTabSelected(m_pressed_tab, -1);
    if (event.ShiftDown())
        SetTipText(m_paths[m_pressed_tab]);
}

void OrvikFileNotebook::OnLeftUp(wxMouseEvent& event)
{
    const int from = m_pressed_tab;
    const bool dragged = m_dragging;
    EndTabDrag();
    if (dragged) {
        const int to = DropIndex(event.GetPosition());
        if (to >= 0 && to != from && from < static_cast<int>(m_paths.size()))
            MovePage(from, to);
    }
    event.Skip();
}

int OrvikFileNotebook::DropIndex(const wxPoint& point) const
{
    const int tab = HitTestTab(point);
    if (tab >= 0)
        return tab;
    // Past the last tab on its row, the tab goes to the end: looking left
    // along the row, the first tab met is the last one.
    const int last = static_cast<int>(m_paths.size()) - 1;
    for (int x = point.x - 1; x >= 0 && last >= 0; x -= 2) {
        const int met = HitTestTab(wxPoint(x, point.y));
        if (met >= 0)
            return met == last ? last : -1;
    }
    return -1;
}

void OrvikFileNotebook::EndTabDrag()
{
    m_pressed_tab = -1;
    if (m_dragging)
        SetCursor(wxNullCursor);
    m_dragging = false;
}

void OrvikFileNotebook::OnRightDown(wxMouseEvent& event)
{
    const int tab = HitTestTab(event.GetPosition());
    if (tab >= 0)
        SetSelection(tab, false);
    event.Skip();
}

void OrvikFileNotebook::OnRightUp(wxMouseEvent& event)
{
    if (HitTestTab(event.GetPosition()) >= 0) {
        // Made on the first right click: a start needs no menu nobody sees.
        if (!m_popup)
            m_popup.reset(CreateTabPopupMenu());
        SetTipText(wxString());
        PopupMenu(m_popup.get(), event.GetPosition());
    }
    event.Skip();
}

void OrvikFileNotebook::OnMiddleUp(wxMouseEvent&)
{
    // Closes the current document, whichever tab the pointer is over.
    if (wxWindow* top = wxGetTopLevelParent(this))
        wxQueueEvent(top, new wxCommandEvent(wxEVT_MENU, wxID_CLOSE));
}

void OrvikFileNotebook::OnMotion(wxMouseEvent& event)
{
    if (event.LeftIsDown() && m_pressed_tab >= 0) {
        // Tabs move inside the bar without a system drag: GTK's notebook
        // has drag handling of its own that a foreign drag crashes, and no
        // other process has any business with our tabs. The drag starts
        // once the pointer has moved past the system threshold and carries
        // the tab that was pressed.
        if (!m_dragging) {
            const wxPoint moved = event.GetPosition() - m_press_point;
            const int dx = wxSystemSettings::GetMetric(wxSYS_DRAG_X, this);
            const int dy = wxSystemSettings::GetMetric(wxSYS_DRAG_Y, this);
            if (std::abs(moved.x) > std::max(dx, 2) || std::abs(moved.y) > std::max(dy, 2)) {
                m_dragging = true;
                SetCursor(wxCursor(wxCURSOR_HAND));
            }
        }
        return;
    }
    const int tab = HitTestTab(event.GetPosition());
    if (tab >= 0 && tab != m_hovered) {
        m_hovered = tab;
        SetTipText(m_paths[tab]);
    }
    event.Skip();
}

void OrvikFileNotebook::OnLeave(wxMouseEvent& event)
{
    m_hovered = -1;
    event.Skip();
}

void OrvikFileNotebook::OnPageChanging(wxBookCtrlEvent& event)
{
    // The native control never switches tabs on its own; only SetSelection
    // does. A switch it asks for (a scroll arrow) is made ours: the tab's
    // document comes forward and then selects its tab. The switch GTK makes
    // itself while a page comes or goes must not be stopped halfway, though.
    if (event.GetEventObject() != this || m_native_change)
        return;
    event.Veto();
    const int wanted = event.GetSelection();
    CallAfter([this, wanted] {
        if (wanted >= 0 && wanted < static_cast<int>(m_paths.size()))
            SetSelection(wanted, false);
    });
}

void OrvikFileNotebook::OnMouseWheel(wxMouseEvent& event)
{
    // The wheel turns the tabs one by one, without wrapping; a fine-grained
    // wheel or touchpad needs a whole notch's worth for each.
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || m_paths.empty())
        return;
    m_wheel_rotation += event.GetWheelRotation();
    const int delta = std::max(1, event.GetWheelDelta());
    const int steps = m_wheel_rotation / delta;
    m_wheel_rotation -= steps * delta;
    const int current = std::max(0, GetSelection());
    const int wanted = std::clamp(current - steps, 0, static_cast<int>(m_paths.size()) - 1);
    if (wanted != current)
        SetSelection(wanted, false);
}

wxMenu* CreateTabPopupMenu()
{
    auto* menu = new wxMenu;
    menu->Append(wxID_CLOSE, "Close", "Close");
    menu->AppendSeparator();
    menu->Append(wxID_SAVE, "Save", "Save");
    menu->Append(wxID_SAVEAS, "Save As", "Save As");
    menu->AppendSeparator();
    menu->Append(wxID_FIND, "Find", "Find");
    menu->Append(ID_REPLACE, "Replace", "Replace");
    menu->Append(ID_GOTO, "Goto", "Goto");
    menu->Append(ID_OPEN_CONTAINING_FOLDER, "Browse Containing Folder", "Browse Containing Folder");
    menu->AppendSeparator();
    menu->Append(wxID_PRINT, "Print", "Print");
    menu->Append(wxID_PREVIEW, "Print Preview", "Print Preview");
    return menu;
}

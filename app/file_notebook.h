// The document tab bar above the editors: one tab per open document, keyed
// by the document's path. Its pages are empty; the editors live in the MDI
// child frames. Tabs are selected only by the program: a click sends
// EVT_FILENOTEBOOK_TAB_SELECTED, which the main frame turns into activating
// that document, and the document's frame then selects its tab quietly. A
// pressed tab dragged onto another takes its place.
#pragma once

#include <wx/notebook.h>
#include <wx/recguard.h>

#include <memory>

class wxMenu;

wxDECLARE_EVENT(EVT_FILENOTEBOOK_TAB_SELECTED, wxNotebookEvent);

class OrvikFileNotebook : public wxNotebook {
public:
    OrvikFileNotebook(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                      long style, const wxString& name);
    ~OrvikFileNotebook() override;

    int FindTab(const wxString& path) const;
    wxString MakeTabLabel(const wxString& path, bool modified) const;
    bool AddTab(const wxString& path, bool modified);
    int SetTab(int index, const wxString& path, bool modified);
    bool RelabelTab(int index, bool modified);
    bool SelectTab(int index, bool modified);
    void RemoveTab(const wxString& path);
    void RemoveTabAt(int index);
    bool RenameTab(const wxString& old_path, const wxString& new_path, bool modified);
    wxString GetTabPath(int index) const;
    const wxArrayString& GetTabPaths() const { return m_paths; }

    // Selects a tab; unless quiet, the selection event goes out at once.
    int SetSelection(size_t index, bool quiet);
    int SetSelection(size_t index) override { return SetSelection(index, false); }
    // The tab at a point in client coordinates, -1 for none.
    int HitTestTab(const wxPoint& point) const;
    void MovePage(int from, int to);

private:
    void OnRightUp(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnMiddleUp(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnPageChanging(wxBookCtrlEvent& event);

    // The empty page of a tab.
    wxWindow* NewPage();
    void EndTabDrag();
    // Where a dragged tab dropped at the point goes: the tab there, the last
    // tab past the end of the last row, -1 elsewhere.
    int DropIndex(const wxPoint& point) const;
    void SendTabSelected(int selection, int old_selection);
    void SetTipText(const wxString& text);
    // Lays the notebook out now (see LayOutNow), or once for all the tabs
    // added before the loop's next turn: each layout measures every tab, so
    // one for each of many files opened in a row would cost their square.
    void LayOutTabs();
    void LayOutTabsSoon();

    wxArrayString m_paths;
    int m_hovered = -1;
    wxString m_marker = " *";
    // The tabs' menu, made on the first right click on a tab.
    std::unique_ptr<wxMenu> m_popup;
    wxPoint m_press_point;
    int m_pressed_tab = -1;
    bool m_dragging = false;
    // Wheel rotation not yet a whole step.
    int m_wheel_rotation = 0;
    // Set while the program itself changes pages, whose native switches the
    // page-changing veto must let through.
    wxRecursionGuardFlag m_native_change = 0;
    bool m_layout_due = false;

    wxDECLARE_EVENT_TABLE();
};

// The tab bar's popup menu of document commands.
wxMenu* CreateTabPopupMenu();

// The document tab bar above the editors: one tab per open document, keyed
// by the document's path. Its pages are empty; the editors live in the MDI
// child frames. Tabs are selected only by the program: a click sends
// EVT_FILENOTEBOOK_TAB_SELECTED, which the main frame turns into activating
// that document, and the document's frame then selects its tab quietly.
#pragma once

#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/notebook.h>

#include <memory>

class wxMenu;

wxDECLARE_EVENT(EVT_FILENOTEBOOK_TAB_SELECTED, wxNotebookEvent);

class OrvikFileNotebook : public wxNotebook {
public:
    OrvikFileNotebook(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                      long style, const wxString& name);
    ~OrvikFileNotebook() override;

    // Takes ownership of the tab popup menu.
    void SetPopupMenu(wxMenu* menu);
    wxMenu* GetPopupMenu() const { return m_popup.get(); }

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
    void OnPageChanging(wxBookCtrlEvent& event);

    void SendTabSelected(int selection, int old_selection);
    void SetTipText(const wxString& text);

    wxArrayString m_paths;
    int m_hovered = -1;
    wxString m_marker = " *";
    std::unique_ptr<wxMenu> m_popup;
    wxPoint m_press_point;
    int m_pressed_tab = -1;
    bool m_selecting = false;

    wxDECLARE_EVENT_TABLE();
};

// A dragged tab: its index, and the process it comes from, so that a drop
// from another running instance is not read as one of our tabs.
class OrvikFileNotebookDataObject : public wxTextDataObject {
public:
    explicit OrvikFileNotebookDataObject(int index = -1);

    // The dragged tab, or -1 when the data is not a tab of this process.
    int GetTabIndex() const;
};

class OrvikFileNotebookDropTarget : public wxDropTarget {
public:
    explicit OrvikFileNotebookDropTarget(OrvikFileNotebook* notebook);

    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult proposed) override;

private:
    OrvikFileNotebook* m_notebook;
};

// The tab bar's popup menu of document commands.
wxMenu* CreateTabPopupMenu();

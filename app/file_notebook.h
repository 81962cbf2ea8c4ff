// The document tab bar above the editors: one tab per open document, keyed
// by the document's path. Its pages are empty; the editors live in the MDI
// child frames.
#pragma once

#include <wx/notebook.h>

#include <memory>

class wxMenu;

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
    void MovePage(int from, int to);

private:
    wxArrayString m_paths;
    int m_hovered = -1;
    wxString m_marker = " *";
    std::unique_ptr<wxMenu> m_popup;
};

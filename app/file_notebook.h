// The document tab bar above the editors: one tab per open document.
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

private:
    std::unique_ptr<wxMenu> m_popup;
};

// The MDI child frame of one script document; its client area is the
// document's editor control.
#pragma once

#include <wx/docmdi.h>

#include <functional>

class wxMenu;
class OrvikTextEditCtrl;
class OrvikTextEditView;

class OrvikChildFrame : public wxDocMDIChildFrame {
public:
    OrvikChildFrame(wxDocument* doc, wxView* view, wxMDIParentFrame* parent, wxWindowID id,
                    const wxString& title, const wxPoint& pos, const wxSize& size, long style,
                    const wxString& name);
    ~OrvikChildFrame() override;

    OrvikTextEditCtrl* GetEditor() const { return m_editor; }
    OrvikTextEditView* GetTextView() const { return m_view; }
    void SetTextView(OrvikTextEditView* view) { m_view = view; }

    // The recent-files submenu of this frame's own menu bar; it is taken off
    // the file history again when the frame goes.
    wxMenu* GetRecentFilesMenu() const { return m_recent_files_menu; }
    void SetRecentFilesMenu(wxMenu* menu) { m_recent_files_menu = menu; }

    // Makes the frame's menu bar when the frame first becomes the active
    // one: a frame opened behind the current document may never be looked
    // at, and a menu bar costs about as much as opening a small script.
    void MakeMenuBarWhenActive(std::function<void()> make);

    wxPoint GetRestoredPosition() const;
    wxSize GetRestoredSize() const;

    // Fits the editor to the frame, except at the 20 x 20 a new frame has
    // until it fills the MDI area: an editor that small cannot hold its
    // scroll bars, and GTK warns on stderr when it lays it out so.
    bool Layout() override;
    // Brings the frame's page forward, except while the program opens it
    // behind the current document.
    void Raise() override;

private:
    void OnSetFocus(wxFocusEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnActivate(wxActivateEvent& event);

    wxMenu* m_recent_files_menu = nullptr;
    std::function<void()> m_make_menu_bar;
    OrvikTextEditCtrl* m_editor = nullptr;
    OrvikTextEditView* m_view = nullptr;

    wxDECLARE_EVENT_TABLE();
};

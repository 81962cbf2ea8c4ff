// The Functions page's list of NSIS commands, and the close cross that every
// Design Plate page carries.
#pragma once

#include "designplate/type_ahead.h"

#include <wx/bmpbuttn.h>
#include <wx/listctrl.h>

class OrvikDocManager;

// The commands of the API file; the mouse shows the call tip of the command
// under it as the list's tooltip, and typing a name selects that command.
class OrvikFunctionList : public wxListCtrl {
public:
    // Its tooltips are the call tips of the API file of `docs`.
    OrvikFunctionList(wxWindow* parent, const OrvikDocManager* docs, wxWindowID id,
                      const wxPoint& pos, const wxSize& size, long style, const wxString& name);

    // The API entry whose call tip is the tooltip; -1 for none.
    int GetTipIndex() const { return m_tip_index; }

private:
    void OnMouseMove(wxMouseEvent& event);
    void OnChar(wxKeyEvent& event);

    const OrvikDocManager* m_docs;
    int m_tip_index = -1;
    OrvikTypeAhead m_type_ahead;

    wxDECLARE_EVENT_TABLE();
};

// Hides the Design Plate; it never keeps the keyboard focus.
class OrvikCloseButton : public wxBitmapButton {
public:
    OrvikCloseButton(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                     long style, const wxString& name);

    // Passed over when a page hands the focus to its first control.
    bool AcceptsFocus() const override { return false; }

private:
    void OnSetFocus(wxFocusEvent& event);

    wxDECLARE_EVENT_TABLE();
};

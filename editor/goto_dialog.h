// The Goto dialog: asks for a line number to move the caret to.
#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

class OrvikGotoDialog : public wxDialog {
public:
    OrvikGotoDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                    long style, int initial_line);

    // Shows the dialog modally and returns the stored result: wxID_OK only
    // after a valid number was accepted, whatever ended the modal loop.
    int RunModal();

    int GetResult() const { return m_result; }
    // The 1-based number entered; meaningful when the result is wxID_OK.
    int GetLine() const { return m_line; }
    wxTextCtrl* GetLineText() const { return m_line_text; }

private:
    void OnOK(wxCommandEvent& event);
    void OnTextEnter(wxCommandEvent& event);
    // Stores a valid number and the OK result; otherwise tells the user and
    // leaves both alone.
    bool AcceptNumber();

    wxTextCtrl* m_line_text = nullptr;
    int m_result = wxID_CANCEL;
    int m_line = 0;

    wxDECLARE_EVENT_TABLE();
};

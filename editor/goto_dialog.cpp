/*
 * A modal dialog that asks for a line number. RunModal returns m_result, which only AcceptNumber
 * sets to wxID_OK, once ParseGotoLine takes the text, so closing the dialog any other way keeps
 * wxID_CANCEL. The OK button and Enter in the field both go through AcceptNumber, and a bad entry
 * shows a message and leaves the dialog open.
 */
#include "editor/goto_dialog.h"

#include "editor/editing_commands.h"
#include "platform/message_box.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

enum {
    ID_LINE_TEXT = 200,
};

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(OrvikGotoDialog, wxDialog)
    EVT_BUTTON(wxID_OK, OrvikGotoDialog::OnOK)
    EVT_TEXT_ENTER(ID_LINE_TEXT, OrvikGotoDialog::OnTextEnter)
wxEND_EVENT_TABLE()
    // clang-format on

    OrvikGotoDialog::OrvikGotoDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                     const wxPoint& pos, long style, int initial_line)
    : wxDialog(parent, id, title, pos, wxDefaultSize, style)
{
    // Created in the tab order the dialog has always had: the buttons first.
    auto* ok = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    // wxTE_PROCESS_ENTER makes Enter in the field raise the text-enter event that OnTextEnter
    // handles.
    m_line_text = new wxTextCtrl(this, ID_LINE_TEXT, wxString::Format("%d", initial_line),
                                 wxDefaultPosition, wxSize(70, -1), wxTE_PROCESS_ENTER);
    auto* label = new wxStaticText(this, wxID_ANY, "Line: ");

    auto* entry = new wxBoxSizer(wxHORIZONTAL);
    entry->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    entry->Add(m_line_text, 0, wxALIGN_CENTER_VERTICAL);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(ok, 0, wxEXPAND | wxBOTTOM, 6);
    buttons->Add(cancel, 0, wxEXPAND);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(entry, 0, wxALIGN_TOP | wxALL, 8);
    top->Add(buttons, 0, wxALL, 8);
    SetSizerAndFit(top);

    // With focus and the whole text selected, a typed number replaces the initial one at once.
    m_line_text->SetFocus();
    m_line_text->SelectAll();
}

int OrvikGotoDialog::RunModal()
{
    ShowModal();
    return m_result;
}

bool OrvikGotoDialog::AcceptNumber()
{
    const std::optional<int> number = ParseGotoLine(m_line_text->GetValue());
    if (!number) {
        OrvikMessageBox("Please enter an integer.", "Orvik", wxOK | wxICON_EXCLAMATION, this);
        return false;
    }
    m_line = *number;
    m_result = wxID_OK;
    return true;
}

void OrvikGotoDialog::OnOK(wxCommandEvent& event)
{
    // The dialog's own OK handling closes it.
    if (AcceptNumber())
        event.Skip();
}

void OrvikGotoDialog::OnTextEnter(wxCommandEvent&)
{
    // The text-enter event does not pass through the OK button, so the dialog is ended here.
    if (AcceptNumber())
        EndDialog(wxID_OK);
}

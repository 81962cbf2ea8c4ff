#include "compiler/compile_plate.h"

#include "app/app.h"
#include "app/command_ids.h"
#include "app/frame.h"
#include "compiler/compile_command.h"
#include "platform/compact_style.h"

#include <wx/panel.h>
#include <wx/sizer.h>

// clang-format off
wxBEGIN_EVENT_TABLE(OrvikCompileText, wxTextCtrl)
    EVT_LEFT_DCLICK(OrvikCompileText::OnDoubleClick)
wxEND_EVENT_TABLE()
    // clang-format on

    OrvikCompileText::OrvikCompileText(wxWindow* parent, wxWindowID id, const wxString& value,
                                       const wxPoint& pos, const wxSize& size, long style,
                                       const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style, wxDefaultValidator, name)
{
}

wxString OrvikCompileText::GotoErrorCommandForLine(long line) const
{
    if (line < 0 || line >= GetNumberOfLines())
        return wxString();
    const std::optional<OrvikErrorLocation> location = ParseErrorLine(GetLineText(line));
    return location ? FormatGotoErrorCommand(location->line_number, location->file) : wxString();
}

void OrvikCompileText::OnDoubleClick(wxMouseEvent& event)
{
    // The line under the pointer: the caret is wherever the streaming output
    // last left it.
    long position = 0;
    if (HitTest(event.GetPosition(), &position) == wxTE_HT_UNKNOWN)
        return;
    // GTK selects the word under a double click before wx sees it.
    CallAfter([this, position] { SetSelection(position, position); });
    long column = 0;
    long line = 0;
    if (!PositionToXY(position, &column, &line))
        return;
    const wxString command = GotoErrorCommandForLine(line);
    OrvikFrame* frame = GetMainFrame();
    if (command.empty() || !frame)
        return;
    auto* goto_error = new wxCommandEvent(wxEVT_MENU, ID_GOTO_ERROR);
    goto_error->SetString(command);
    wxQueueEvent(frame, goto_error);
}

OrvikCompilePlate::OrvikCompilePlate(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                     const wxSize& size, long style, const wxString& name)
    : wxNotebook(parent, id, pos, size,
                 style | wxNB_BOTTOM | wxNO_FULL_REPAINT_ON_RESIZE | wxCLIP_CHILDREN, name)
{
    MakeNotebookTabsCompact(this);
    SetPadding(wxSize(4, 3));
    wxFont font = GetFont();
    // A face the system lacks would leave no font at all.
    wxFont arial = font;
    if (arial.SetFaceName("Arial"))
        font = arial;
    font.SetPointSize(font.GetPointSize() - 1);
    SetFont(font);

    auto* page =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                    wxTAB_TRAVERSAL | wxNO_FULL_REPAINT_ON_RESIZE | wxCLIP_CHILDREN, "panel");
    m_text = new OrvikCompileText(page, 1, "", wxDefaultPosition, wxDefaultSize,
                                  wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL |
                                      wxNO_FULL_REPAINT_ON_RESIZE | wxCLIP_CHILDREN,
                                  "text");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_text, 1, wxEXPAND);
    page->SetSizer(sizer);
    AddPage(page, "Compile Results");
}

void OrvikCompilePlate::Clear()
{
    m_text->Clear();
}

void OrvikCompilePlate::AppendText(const wxString& text)
{
    if (text.find('\r') == wxString::npos) {
        m_text->AppendText(text);
        return;
    }
    wxString lines = text;
    lines.Replace("\r\n", "\n");
    m_text->AppendText(lines);
}

wxString OrvikCompilePlate::GetText() const
{
    return m_text->GetValue();
}

void OrvikCompilePlate::SetFontSize(int points)
{
    m_text->SetFont(wxFont(points, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
                           false, wxString(), wxFONTENCODING_DEFAULT));
}

#include "compiler/compile_plate.h"

#include "platform/compact_style.h"

#include <wx/panel.h>
#include <wx/sizer.h>

OrvikCompileText::OrvikCompileText(wxWindow* parent, wxWindowID id, const wxString& value,
                                   const wxPoint& pos, const wxSize& size, long style,
                                   const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style, wxDefaultValidator, name)
{
}

OrvikCompilePlate::OrvikCompilePlate(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                     const wxSize& size, long style, const wxString& name)
    : wxNotebook(parent, id, pos, size,
                 style | wxNB_BOTTOM | wxNO_FULL_REPAINT_ON_RESIZE | wxCLIP_CHILDREN, name)
{
    MakeNotebookTabsCompact(this);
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
    m_text->AppendText(text);
}

wxString OrvikCompilePlate::GetText() const
{
    return m_text->GetValue();
}

void OrvikCompilePlate::SetFontSize(int points)
{
    wxFont font = m_text->GetFont();
    font.SetPointSize(points);
    m_text->SetFont(font);
}

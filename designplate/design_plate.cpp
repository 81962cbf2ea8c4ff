#include "designplate/design_plate.h"

#include "platform/compact_style.h"

#include <wx/panel.h>

OrvikDesignPlate::OrvikDesignPlate(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size, long style, const wxString& name)
    : wxNotebook(parent, id, pos, size,
                 style | wxNB_BOTTOM | wxNO_FULL_REPAINT_ON_RESIZE | wxCLIP_CHILDREN, name)
{
    MakeNotebookTabsCompact(this);
    wxFont font = GetFont();
    font.SetPointSize(font.GetPointSize() - 1);
    SetFont(font);
    AddPage(new wxPanel(this, wxID_ANY), "About");
    AddPage(new wxPanel(this, wxID_ANY), "Functions");
    AddPage(new wxPanel(this, wxID_ANY), "View");
}

void OrvikDesignPlate::ShowAboutPage()
{
    SetSelection(0);
}

void OrvikDesignPlate::UpdateSectionView(OrvikTextEditCtrl*, bool)
{
    if (m_updates_suspended)
        return;
}

bool OrvikDesignPlate::FillFunctionList(const wxArrayString& words)
{
    m_function_words = words;
    return true;
}

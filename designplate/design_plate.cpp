#include "designplate/design_plate.h"

#include <wx/panel.h>

OrvikDesignPlate::OrvikDesignPlate(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size, long style, const wxString& name)
    : wxNotebook(parent, id, pos, size, style, name)
{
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

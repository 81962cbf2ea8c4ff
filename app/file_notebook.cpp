#include "app/file_notebook.h"

#include <wx/menu.h>

OrvikFileNotebook::OrvikFileNotebook(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                     const wxSize& size, long style, const wxString& name)
    : wxNotebook(parent, id, pos, size, style, name)
{
}

OrvikFileNotebook::~OrvikFileNotebook() = default;

void OrvikFileNotebook::SetPopupMenu(wxMenu* menu)
{
    m_popup.reset(menu);
}

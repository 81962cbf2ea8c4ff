#include "app/file_notebook.h"

#include <wx/filename.h>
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

int OrvikFileNotebook::FindTab(const wxString& path) const
{
    // Paths are compared as the file system compares them: exactly.
    for (size_t i = 0; i < m_paths.size(); ++i) {
        if (m_paths[i] == path)
            return static_cast<int>(i);
    }
    return -1;
}

wxString OrvikFileNotebook::MakeTabLabel(const wxString& path, bool modified) const
{
    wxString label = wxFileName(path).GetFullName();
    if (modified)
        label += m_marker;
    return label;
}

bool OrvikFileNotebook::AddTab(const wxString& path, bool modified)
{
    SetTab(FindTab(path), path, modified);
    return true;
}

int OrvikFileNotebook::SetTab(int index, const wxString& path, bool modified)
{
    const wxString label = MakeTabLabel(path, modified);
    if (index < 0) {
        m_paths.push_back(path);
        AddPage(new wxWindow(this, wxID_ANY, wxDefaultPosition, wxSize(0, 0), 0), label, false);
        return GetSelection();
    }
    SetPageText(index, label);
    m_paths[index] = path;
    return index;
}

bool OrvikFileNotebook::RelabelTab(int index, bool modified)
{
    if (index < 0 || static_cast<size_t>(index) >= m_paths.size())
        return true;
    const wxString label = MakeTabLabel(m_paths[index], modified);
    if (GetPageText(index) != label)
        SetPageText(index, label);
    return true;
}

bool OrvikFileNotebook::SelectTab(int index, bool modified)
{
    if (index < 0 || static_cast<size_t>(index) >= m_paths.size())
        return false;
    SetSelection(index, true);
    RelabelTab(index, modified);
    return true;
}

void OrvikFileNotebook::RemoveTab(const wxString& path)
{
    RemoveTabAt(FindTab(path));
}

void OrvikFileNotebook::RemoveTabAt(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_paths.size())
        return;
    m_paths.RemoveAt(index);
    DeletePage(index);
}

bool OrvikFileNotebook::RenameTab(const wxString& old_path, const wxString& new_path, bool modified)
{
    const int index = FindTab(old_path);
    if (index < 0)
        return false;
    SetTab(index, new_path, modified);
    return true;
}

wxString OrvikFileNotebook::GetTabPath(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_paths.size())
        return wxString();
    return m_paths[index];
}

int OrvikFileNotebook::SetSelection(size_t index, bool quiet)
{
    const int old = GetSelection();
    if (static_cast<int>(index) == old)
        return old;
    ChangeSelection(index);
    (void)quiet; // the selection event arrives with the tab bar's mouse handling
    return old;
}

void OrvikFileNotebook::MovePage(int from, int to)
{
    if (from < 0 || static_cast<size_t>(from) >= m_paths.size() || to < 0)
        return;
    const wxString label = GetPageText(from);
    const wxString path = m_paths[from];
    const int count = static_cast<int>(m_paths.size());
    m_paths.RemoveAt(from);
    DeletePage(from);
    if (to >= count)
        to = count - 1;
    InsertPage(to, new wxWindow(this, wxID_ANY, wxDefaultPosition, wxSize(0, 0), 0), label, false);
    m_paths.Insert(path, to);
    SetSelection(to, false);
}

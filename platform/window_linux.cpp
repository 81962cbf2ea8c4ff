#include "platform/window.h"

#include "platform/launcher.h"

#include <wx/iconbndl.h>
#include <wx/toplevel.h>

bool ShellOpen(wxWindow* /*window*/, const wxString& path)
{
    return GetLauncher().OpenFile(path);
}

void SetWindowBigIcon(wxWindow* window, const wxIcon& icon)
{
    auto* top_level = dynamic_cast<wxTopLevelWindow*>(window);
    if (top_level == nullptr || !icon.IsOk())
        return;
    wxIconBundle icons = top_level->GetIcons();
    icons.AddIcon(icon); // replaces one of the same size only
    top_level->SetIcons(icons);
}

bool GetWindowPlacementInfo(wxWindow* window, wxPoint* maximised, wxPoint* minimised,
                            wxRect* restored)
{
    if (window == nullptr)
        return false;
    if (maximised != nullptr)
        *maximised = wxPoint(0, 0);
    if (minimised != nullptr)
        *minimised = wxPoint(-1, -1);
    // GTK does not tell a maximised or minimised window's normal geometry, so
    // the current rectangle is the best known then too. MDI children, the
    // main user, are notebook pages here and always report their own.
    if (restored != nullptr)
        *restored = window->GetRect();
    return true;
}

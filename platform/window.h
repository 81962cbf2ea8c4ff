// Thin calls into the desktop for windows: opening a path with its default
// application, a window's large icon, and its normal position and size.
#pragma once

class wxIcon;
class wxPoint;
class wxRect;
class wxString;
class wxWindow;

// Opens the path with its default application; the window is not needed on
// this system.
void ShellOpen(wxWindow* window, const wxString& path);

// Makes the icon the large icon of a top-level window, keeping its other
// sizes; nothing when the icon is not valid or the window is not top-level.
void SetWindowBigIcon(wxWindow* window, const wxIcon& icon);

// The window's normal ("restored") rectangle, and its maximised and
// minimised positions, which this system does not keep: (0,0) and (-1,-1).
// Null outputs are skipped; false for a null window.
bool GetWindowPlacementInfo(wxWindow* window, wxPoint* maximised, wxPoint* minimised,
                            wxRect* restored);

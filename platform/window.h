// Thin calls into the desktop for windows: opening a path with its default
// application, a window's large icon, and its normal position and size.
#pragma once

class wxIcon;
class wxPoint;
class wxRect;
class wxString;
class wxMessageDialog;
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

// Call before a top-level window is shown for the first time. GTK lays out
// the children of a window it never allocated at 1 x 1 while showing it,
// which gives every notebook, toolbar and scrolled window a negative size
// and a warning on stderr; the window's own size is given to it first.
void PrepareFirstShow(wxWindow* window);

// Shows the message box modally with its caption as the window title. The
// framework leaves a GTK message box untitled when the caption is its own
// default ("Message").
int ShowModalWithTitle(wxMessageDialog& dialog, const wxString& caption);

// Thin calls into the desktop for windows: opening a path with its default
// application, a window's large icon, and its normal position and size.
#pragma once

class wxIcon;
class wxPoint;
class wxRect;
class wxString;
class wxMessageDialog;
class wxWindow;

// Opens the path with its default application; false when nothing could.
// The window is not needed on this system.
bool ShellOpen(wxWindow* window, const wxString& path);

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

// Lays a shown window out again at once, in its present place and size,
// where GTK would wait for its next layout pass. A draw may come first (a
// forced repaint), and a notebook whose tabs changed would then draw a tab
// it never placed, with a negative size and a warning on stderr.
void LayOutNow(wxWindow* window);

// Shows the message box modally with its caption as the window title. The
// framework leaves a GTK message box untitled when the caption is its own
// default ("Message").
int ShowModalWithTitle(wxMessageDialog& dialog, const wxString& caption);

// Ends every modal dialog and menu that is open, as their Cancel or Escape
// would. True when there was any: each may have been answered so that its
// caller shows the next, so callers that need them all gone ask again.
bool CloseModalWindows();

// True while a modal dialog (the framework's or a native one) is shown.
bool AnyModalWindowShown();

// Brings a top-level window to the front and gives it the keyboard, as the
// desktop does for a window the user chose: a file handed over from a file
// manager comes forward with its window. The window manager may still
// refuse.
void BringToFront(wxWindow* window);

// Lets a native control get the mouse wheel's events itself; some (the
// notebook's tab row) pass them to their parent otherwise.
void TakeWheelEvents(wxWindow* window);

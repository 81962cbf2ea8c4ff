// The program's images: the toolbar's bitmaps and the program icon.
#pragma once

#include <wx/bitmap.h>
#include <wx/iconbndl.h>
#include <wx/string.h>

// The bitmap resource of that name ("ICON_NEW", "ICON_BUILD", ...) at the
// given size: the desktop theme's icon where the theme has one for the
// command, the program's own drawing otherwise. An unknown name gives an
// invalid bitmap.
wxBitmap LoadResourceBitmap(const wxString& name, const wxSize& size);

// The icon resource "orvik" in every size it is drawn in.
wxIconBundle LoadProgramIcons();

// The icon resource "orvik" in one size, decoded alone: the drawing of that
// size, else the nearest larger one scaled down.
wxBitmap LoadProgramIcon(int size);

// The program's images: the toolbar's bitmaps and the program icon.
#pragma once

#include <wx/bitmap.h>
#include <wx/iconbndl.h>
#include <wx/string.h>

// The bitmap resource of that name ("ICON_NEW", "ICON_BUILD", ...) at the
// given size: the program's own drawing of that size, else the nearest larger
// one scaled down. An unknown name gives an invalid bitmap.
wxBitmap LoadResourceBitmap(const wxString& name, const wxSize& size);

// The icon resource "orvik" in every size it is drawn in.
wxIconBundle LoadProgramIcons();

// The icon resource "orvik" in one size, decoded alone: the drawing of that
// size, else the nearest larger one scaled down.
wxBitmap LoadProgramIcon(int size);

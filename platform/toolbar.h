// The desktop theme pads toolbar buttons for touch; the program's 21 tools
// must fit a 760-pixel-wide window, so its toolbar asks for less.
#pragma once

class wxToolBar;

void MakeToolBarCompact(wxToolBar* toolbar);

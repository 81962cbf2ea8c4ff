// The desktop theme pads toolbar buttons and notebook tabs for touch. The
// program's 21 tools must fit a 760-pixel-wide window and the side panes'
// tabs their narrow panes, so those widgets ask for less.
#pragma once

class wxNotebook;
class wxToolBar;

void MakeToolBarCompact(wxToolBar* toolbar);
void MakeNotebookTabsCompact(wxNotebook* notebook);

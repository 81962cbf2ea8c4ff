// MDI on GTK is a notebook of child frames; the program shows its own tab
// bar instead of the native tabs.
#pragma once

class wxMDIParentFrame;

void HideNativeMdiTabs(wxMDIParentFrame* frame);

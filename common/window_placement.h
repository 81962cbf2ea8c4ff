// Stored window geometry fitted to the screens attached now; every window
// that restores a stored position or size goes through here.
#pragma once

#include <wx/gdicmn.h>

// The smallest main frame that still shows its panes usefully.
inline const wxSize kMinFrameSize(400, 300);

// The stored rectangle at least `minimum` in size and wholly on the work
// area of the display that shows most of it.
wxRect FitToVisibleScreen(const wxRect& stored, const wxSize& minimum);

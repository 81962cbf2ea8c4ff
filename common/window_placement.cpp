/*
 * Converts the stored wxRect to an OrvikRect, fits it against the client areas of the displays
 * attached now, and converts the result back the same way.
 */
#include "common/window_placement.h"

#include "common/window_geometry.h"

#include <wx/display.h>

wxRect FitToVisibleScreen(const wxRect& stored, const wxSize& minimum)
{
    std::vector<OrvikRect> areas;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        // The client area leaves out panels and docks.
        const wxRect area = wxDisplay(i).GetClientArea();
        // A display that reports an empty area is left out, so it can never be chosen as the
        // target area.
        if (area.width > 0 && area.height > 0)
            areas.push_back({area.x, area.y, area.width, area.height});
    }
    const OrvikRect fitted = FitRectToScreen({stored.x, stored.y, stored.width, stored.height},
                                             minimum.x, minimum.y, areas);
    return wxRect(fitted.x, fitted.y, fitted.w, fitted.h);
}

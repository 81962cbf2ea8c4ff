#include "common/window_geometry.h"

#include <algorithm>

namespace {

long long OverlapArea(const OrvikRect& a, const OrvikRect& b)
{
    // In long long: a hand-edited store may hold positions near int's limits.
    const long long w = std::min(0LL + a.x + a.w, 0LL + b.x + b.w) - std::max(a.x, b.x);
    const long long h = std::min(0LL + a.y + a.h, 0LL + b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// Into [low, low + room - length], or at low when it does not fit.
int ClampStart(int start, int length, int low, int room)
{
    return std::max(low, std::min(start, low + room - length));
}

} // namespace

OrvikRect FitRectToScreen(const OrvikRect& stored, int min_w, int min_h,
                          const std::vector<OrvikRect>& work_areas)
{
    OrvikRect rect = stored;
    rect.w = std::max(rect.w, min_w);
    rect.h = std::max(rect.h, min_h);
    if (work_areas.empty())
        return rect;

    const OrvikRect* area = &work_areas.front();
    long long best = 0;
    for (const OrvikRect& candidate : work_areas) {
        const long long overlap = OverlapArea(rect, candidate);
        if (overlap > best) {
            best = overlap;
            area = &candidate;
        }
    }
    rect.w = std::min(rect.w, area->w);
    rect.h = std::min(rect.h, area->h);
    rect.x = ClampStart(rect.x, rect.w, area->x, area->w);
    rect.y = ClampStart(rect.y, rect.h, area->y, area->h);
    return rect;
}

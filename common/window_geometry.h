// Where a window restored from stored geometry may go: big enough to use,
// small enough for the screen, and on it. Stored values may come from a
// transient size during a window's first layout, another monitor set-up or a
// hand-edited file.
#pragma once

#include <vector>

struct OrvikRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const OrvikRect&) const = default;
};

// The stored rectangle at least min_w x min_h, no bigger than the work area
// that shows most of it (the first area when none shows any), and moved
// wholly into that area. Without work areas it only gets its minimum size.
OrvikRect FitRectToScreen(const OrvikRect& stored, int min_w, int min_h,
                          const std::vector<OrvikRect>& work_areas);

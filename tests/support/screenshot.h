// What the screen shows of a window, saved as a PNG for a person to look at.
#pragma once

#include "support/gui_test.h"

#include <gtk/gtk.h>
#include <wx/image.h>
#include <wx/window.h>

#include <algorithm>
#include <string>

namespace orvik_test {

// The screen's pixels under the window, after it has painted; the caller
// owns the result, null when the screen cannot be read.
inline GdkPixbuf* ScreenUnder(wxWindow* window, int settle_ms)
{
    window->Refresh();
    window->Update();
    PumpEvents(settle_ms);
    const wxRect rect = window->GetScreenRect();
    return gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y, rect.width,
                                      rect.height);
}

inline bool SaveScreenshot(wxWindow* window, const std::string& path)
{
    GdkPixbuf* pixbuf = ScreenUnder(window, 200);
    if (!pixbuf)
        return false;
    const bool saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    return saved;
}

// What the screen shows of a window now; not ok when it cannot be read.
inline wxImage WindowImage(wxWindow* window)
{
    GdkPixbuf* pixbuf = ScreenUnder(window, 100);
    if (!pixbuf)
        return wxImage();
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    wxImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const guchar* p = pixels + y * stride + x * channels;
            image.SetRGB(x, y, p[0], p[1], p[2]);
        }
    g_object_unref(pixbuf);
    return image;
}

inline bool SameImages(const wxImage& a, const wxImage& b)
{
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

} // namespace orvik_test

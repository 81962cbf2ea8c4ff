// What the screen shows of a window, saved as a PNG for a person to look at.
#pragma once

#include "support/gui_test.h"

#include <gtk/gtk.h>
#include <wx/window.h>

#include <string>

namespace orvik_test {

inline bool SaveScreenshot(wxWindow* window, const std::string& path)
{
    window->Refresh();
    window->Update();
    PumpEvents(200);
    const wxRect rect = window->GetScreenRect();
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y,
                                                   rect.width, rect.height);
    if (!pixbuf)
        return false;
    const bool saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    return saved;
}

} // namespace orvik_test

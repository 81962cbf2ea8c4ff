/*
 * Counts clipboard owner changes through GTK's owner-change signal, hooked up on the first call;
 * without selection notification, whole seconds of the monotonic clock are returned instead.
 */
#include "platform/clipboard.h"

#include <gtk/gtk.h>

namespace {

unsigned long g_generation = 0;

void OnOwnerChange(GtkClipboard*, GdkEvent*, gpointer)
{
    ++g_generation;
}

} // namespace

unsigned long ClipboardGeneration()
{
    // Runs once, so the handler is connected at most once.
    static const bool notified = [] {
        GdkDisplay* display = gdk_display_get_default();
        if (!display || !gdk_display_supports_selection_notification(display))
            return false;
        // The clipboard object lives as long as the display.
        g_signal_connect(gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD),
                         "owner-change", G_CALLBACK(OnOwnerChange), nullptr);
        return true;
    }();
    // For example, 5,700,000 microseconds gives 5.
    if (!notified)
        return static_cast<unsigned long>(g_get_monotonic_time() / G_USEC_PER_SEC);
    return g_generation;
}

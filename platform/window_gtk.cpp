#include "platform/window.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

void PrepareFirstShow(wxWindow* window)
{
    auto* top_level = dynamic_cast<wxTopLevelWindow*>(window);
    auto* widget = top_level ? static_cast<GtkWidget*>(top_level->GetHandle()) : nullptr;
    if (!widget || !GTK_IS_WINDOW(widget) || gtk_widget_get_mapped(widget))
        return;
    // The framework's own idea of the size: asking GTK would lay out the
    // whole window once more just to answer.
    const wxSize size = top_level->GetSize();
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    // Only the never-allocated 1 x 1 is replaced.
    if (size.x <= 1 || size.y <= 1 || allocation.width > 1 || allocation.height > 1)
        return;
    allocation = {0, 0, size.x, size.y};
    gtk_widget_set_allocation(widget, &allocation);
}

void LayOutNow(wxWindow* window)
{
    auto* widget = window ? static_cast<GtkWidget*>(window->GetHandle()) : nullptr;
    if (!widget || !gtk_widget_get_mapped(widget))
        return;
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    // Never placed yet (GTK's 1 x 1): its first layout pass is still to come.
    if (allocation.width <= 1 || allocation.height <= 1)
        return;
    // GTK wants the size asked for before it is given.
    gtk_widget_get_preferred_size(widget, nullptr, nullptr);
    gtk_widget_size_allocate(widget, &allocation);
}

namespace {

gboolean TitleUntitledMessageBox(GSignalInvocationHint*, guint count, const GValue* values,
                                 gpointer title)
{
    if (count > 0) {
        auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
        if (GTK_IS_MESSAGE_DIALOG(widget)) {
            const char* shown = gtk_window_get_title(GTK_WINDOW(widget));
            if (shown == nullptr || shown[0] == '\0')
                gtk_window_set_title(GTK_WINDOW(widget), static_cast<const char*>(title));
        }
    }
    return TRUE; // stay for the rest of this message box's life
}

} // namespace

int ShowModalWithTitle(wxMessageDialog& dialog, const wxString& caption)
{
    // The native box is made and realised inside ShowModal; the title goes
    // on before the window manager first sees it.
    const wxScopedCharBuffer title = caption.utf8_str();
    const guint signal = g_signal_lookup("realize", GTK_TYPE_WIDGET);
    const gulong hook = g_signal_add_emission_hook(signal, 0, TitleUntitledMessageBox,
                                                   const_cast<char*>(title.data()), nullptr);
    const int result = dialog.ShowModal();
    g_signal_remove_emission_hook(signal, hook);
    return result;
}

bool CloseModalWindows()
{
    bool found = false;
    // The native dialogs first (message boxes, the file and page set-up
    // choosers): their own loops end on a response, and the framework's
    // dialogs built on them end with it.
    GList* windows = gtk_window_list_toplevels();
    // Held while answered: an answer may destroy a window.
    for (GList* item = windows; item != nullptr; item = item->next)
        g_object_ref(item->data);
    for (GList* item = windows; item != nullptr; item = item->next) {
        auto* window = static_cast<GtkWidget*>(item->data);
        if (!gtk_widget_get_visible(window))
            continue;
        if (GTK_IS_DIALOG(window) && gtk_window_get_modal(GTK_WINDOW(window))) {
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
            found = true;
        } else if (GTK_IS_WINDOW(window) &&
                   gtk_window_get_window_type(GTK_WINDOW(window)) == GTK_WINDOW_POPUP) {
            GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
            if (child != nullptr && GTK_IS_MENU(child)) {
                gtk_menu_shell_cancel(GTK_MENU_SHELL(child));
                found = true;
            }
        }
    }
    g_list_free_full(windows, g_object_unref);
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog != nullptr && dialog->IsModal()) {
            dialog->EndModal(wxID_CANCEL);
            found = true;
        }
    }
    return found;
}

bool AnyModalWindowShown()
{
    bool found = false;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr && !found; item = item->next) {
        auto* window = static_cast<GtkWidget*>(item->data);
        found = gtk_widget_get_visible(window) && GTK_IS_WINDOW(window) &&
                gtk_window_get_modal(GTK_WINDOW(window));
    }
    g_list_free(windows);
    if (found)
        return true;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog != nullptr && dialog->IsModal())
            return true;
    }
    return false;
}

void BringToFront(wxWindow* window)
{
    auto* top_level = dynamic_cast<wxTopLevelWindow*>(window);
    auto* widget = top_level ? static_cast<GtkWidget*>(top_level->GetHandle()) : nullptr;
    if (!widget || !GTK_IS_WINDOW(widget))
        return;
    if (top_level->IsIconized())
        top_level->Iconize(false);
    guint32 time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
    // Window managers that guard against focus stealing take a request
    // without a time for an old one; the server's time now is the user's.
    GdkWindow* gdk_window = gtk_widget_get_window(widget);
    if (gdk_window && GDK_IS_X11_WINDOW(gdk_window))
        time = gdk_x11_get_server_time(gdk_window);
#endif
    gtk_window_present_with_time(GTK_WINDOW(widget), time);
}

void TakeWheelEvents(wxWindow* window)
{
    if (auto* widget = window ? static_cast<GtkWidget*>(window->GetHandle()) : nullptr)
        gtk_widget_add_events(widget, GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
}

#include "platform/window.h"

#include <gtk/gtk.h>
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

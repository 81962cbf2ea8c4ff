#include "platform/toolbar.h"

#include <gtk/gtk.h>
#include <wx/toolbar.h>

void MakeToolBarCompact(wxToolBar* toolbar)
{
    GtkWidget* widget = toolbar ? static_cast<GtkWidget*>(toolbar->GetHandle()) : nullptr;
    if (!widget)
        return;
    // A style context's own provider reaches only that widget, not the
    // buttons inside it, so the rule is installed for the screen once and
    // picked up through a class of our own.
    static const bool installed = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css,
                                        ".orvik-compact { padding: 1px 2px; }"
                                        ".orvik-compact button { padding: 3px; min-width: 0;"
                                        " min-height: 0; }",
                                        -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(css);
        return true;
    }();
    (void)installed;
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), "orvik-compact");
}

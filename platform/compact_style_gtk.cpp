#include "platform/compact_style.h"

#include <gtk/gtk.h>
#include <wx/notebook.h>
#include <wx/toolbar.h>

namespace {

// A style context's own provider reaches only that widget, not the buttons
// and tabs inside it, so the rules are installed for the screen once and
// picked up through classes of our own.
void InstallCompactRules()
{
    static const bool installed = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css,
                                        ".orvik-compact { padding: 1px 2px; }"
                                        ".orvik-compact button { padding: 3px; min-width: 0;"
                                        " min-height: 0; }"
                                        ".orvik-compact-tabs tab { padding: 3px 6px;"
                                        " min-width: 0; min-height: 0; }"
                                        // Without the header's own padding
                                        // the tabs fit the 26 pixels of the
                                        // 30-pixel tab pane.
                                        ".orvik-compact-tabs header { padding: 0; }",
                                        -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                                  GTK_STYLE_PROVIDER(css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(css);
        return true;
    }();
    (void)installed;
}

void AddClass(void* handle, const char* name)
{
    auto* widget = static_cast<GtkWidget*>(handle);
    if (!widget)
        return;
    InstallCompactRules();
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), name);
}

} // namespace

void MakeToolBarCompact(wxToolBar* toolbar)
{
    if (toolbar)
        AddClass(toolbar->GetHandle(), "orvik-compact");
}

void MakeNotebookTabsCompact(wxNotebook* notebook)
{
    if (notebook)
        AddClass(notebook->GetHandle(), "orvik-compact-tabs");
}

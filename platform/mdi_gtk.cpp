/*
 * Turns off the tabs and border of the GTK notebook that holds the MDI child frames.
 */
#include "platform/mdi.h"

#include <gtk/gtk.h>
#include <wx/mdi.h>

void HideNativeMdiTabs(wxMDIParentFrame* frame)
{
    wxMDIClientWindowBase* client = frame ? frame->GetClientWindow() : nullptr;
    if (!client)
        return;
    GtkWidget* widget = static_cast<GtkWidget*>(client->GetHandle());
    // A handle that is no notebook is left alone.
    if (widget && GTK_IS_NOTEBOOK(widget)) {
        gtk_notebook_set_show_tabs(GTK_NOTEBOOK(widget), FALSE);
        gtk_notebook_set_show_border(GTK_NOTEBOOK(widget), FALSE);
    }
}

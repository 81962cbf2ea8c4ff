#include "platform/folder_dialog.h"

#include <gtk/gtk.h>
#include <wx/dirdlg.h>
#include <wx/string.h>

namespace {

struct Guard {
    GtkWidget* dialog;
    std::function<void(const wxString&)> refuse;
};

// Every way of confirming (the button, Enter in the location field, a
// response the chooser asks for) clicks the accept button, so the dialog's
// own handling of it, which starts the chooser's check that makes a typed
// folder, waits for this one.
void OnAcceptClicked(GtkButton*, gpointer data)
{
    auto* guard = static_cast<Guard*>(data);
    GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(guard->dialog));
    if (file) {
        const GFileType type = g_file_query_file_type(file, G_FILE_QUERY_INFO_NONE, nullptr);
        if (type != G_FILE_TYPE_DIRECTORY) {
            char* name = g_file_get_parse_name(file);
            const wxString path = wxString::FromUTF8(name);
            g_free(name);
            g_object_unref(file);
            guard->refuse(path);
            return;
        }
        g_object_unref(file);
    }
    gtk_dialog_response(GTK_DIALOG(guard->dialog), GTK_RESPONSE_ACCEPT);
}

void DeleteGuard(gpointer data, GClosure*)
{
    delete static_cast<Guard*>(data);
}

} // namespace

void RefuseMissingFolders(wxDirDialog& dialog, std::function<void(const wxString& path)> refuse)
{
    auto* widget = static_cast<GtkWidget*>(dialog.GetHandle());
    if (!widget || !GTK_IS_DIALOG(widget) || !GTK_IS_FILE_CHOOSER(widget))
        return;
    GtkWidget* accept = gtk_dialog_get_widget_for_response(GTK_DIALOG(widget), GTK_RESPONSE_ACCEPT);
    if (!accept || !GTK_IS_BUTTON(accept))
        return;
    // The dialog's handler of the button, connected with the dialog as its
    // data; without it the dialog is left as it is.
    const guint clicked = g_signal_lookup("clicked", GTK_TYPE_BUTTON);
    const guint blocked = g_signal_handlers_block_matched(
        accept, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA), clicked, 0,
        nullptr, nullptr, widget);
    if (blocked == 0)
        return;
    g_signal_connect_data(accept, "clicked", G_CALLBACK(OnAcceptClicked),
                          new Guard{widget, std::move(refuse)}, DeleteGuard, GConnectFlags(0));
}

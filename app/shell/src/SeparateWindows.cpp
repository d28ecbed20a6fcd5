/*
 * Opens requested windows as independent top-level windows and destroys the remaining ones at the
 * end. Each new view gets the same "create" handler, so its own links open separately too.
 */
#include "SeparateWindows.h"

#include <gtk/gtk.h>

namespace zintorel::shell {

namespace {

void OpenSeparateWindow(WebKitWebContext* webContext, char const* uri)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1000, 720);
    gtk_window_set_title(GTK_WINDOW(window), "Zintorel");
    // A fresh content manager keeps the main view's script and message handler out of this window,
    // while the web context, and with it the session data, is shared.
    g_autoptr(WebKitUserContentManager) contents = webkit_user_content_manager_new();
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webContext, "user-content-manager", contents, nullptr));
    OpenNewWindowsSeparately(view, webContext);
    g_signal_connect(view, "notify::title", G_CALLBACK(+[](WebKitWebView* self, GParamSpec*, gpointer window) {
        char const* title = webkit_web_view_get_title(self);
        if (title != nullptr && title[0] != '\0')
            gtk_window_set_title(GTK_WINDOW(window), title);
    }),
        window);
    // Lets a page that closes itself take its window along.
    g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }), window);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    webkit_web_view_load_uri(view, uri);
    gtk_widget_show_all(window);
}

GtkWidget* OnCreateWindow(WebKitWebView*, WebKitNavigationAction* action, gpointer data)
{
    char const* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri != nullptr && uri[0] != '\0')
        OpenSeparateWindow(static_cast<WebKitWebContext*>(data), uri);
    // Null tells WebKit that no related view was made; the address has been loaded in an
    // independent view instead.
    return nullptr;
}

} // namespace

void OpenNewWindowsSeparately(WebKitWebView* view, WebKitWebContext* webContext)
{
    g_signal_connect(view, "create", G_CALLBACK(OnCreateWindow), webContext);
}

void CloseRemainingWindows()
{
    GList* toplevels = gtk_window_list_toplevels();
    // Destroying one window can destroy others, such as its dialogs. The references keep the later
    // list entries valid until the list is freed.
    g_list_foreach(
        toplevels, [](gpointer window, gpointer) { g_object_ref(window); }, nullptr);
    for (GList* item = toplevels; item != nullptr; item = item->next)
        gtk_widget_destroy(GTK_WIDGET(item->data));
    g_list_free_full(toplevels, g_object_unref);
}

} // namespace zintorel::shell

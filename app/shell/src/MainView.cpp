/*
 * Builds the web view and connects the page's calls to the bridge in ShellState. A message passes
 * the address and type checks, goes to the bridge as text, and is answered with a string through
 * its reply object. The handlers share one ShellState, which must outlive the view's signals.
 */
#include "MainView.h"
#include "BridgeScript.h"
#include "NavigationPolicy.h"
#include "PageAddress.h"
#include "SeparateWindows.h"

#include <string>

namespace zintorel::shell {

namespace {

// Only the program's own page reaches the bridge; each message is answered once, on this thread.
gboolean OnCallMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data)
{
    auto* state = static_cast<ShellState*>(data);
    // The check uses the address that the view shows now; a null address is refused as well.
    if (!IsPageUri(webkit_web_view_get_uri(state->view))) {
        webkit_script_message_reply_return_error_message(reply, "calls are answered only for the program's own page");
        return TRUE;
    }
    if (!jsc_value_is_string(message)) {
        webkit_script_message_reply_return_error_message(reply, "the call is no text");
        return TRUE;
    }
    g_autofree gchar* text = jsc_value_to_string(message);
    // The answer may come after this handler has returned, so both objects get a reference of
    // their own, released once the reply is sent. The message is kept for its script context, in
    // which the answer string is created.
    webkit_script_message_reply_ref(reply);
    g_object_ref(message);
    state->bridge.Submit(std::string(text), [reply, message](std::string answer) {
        g_autoptr(GBytes) bytes = g_bytes_new(answer.data(), answer.size());
        g_autoptr(JSCValue) value = jsc_value_new_string_from_bytes(jsc_value_get_context(message), bytes);
        webkit_script_message_reply_return_value(reply, value);
        webkit_script_message_reply_unref(reply);
        g_object_unref(message);
    });
    return TRUE;
}

// A page that loads anew, or whose web process has ended, will never wait for the tickets of the one before.
void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    // A load that fails before it is committed leaves the current page and its tickets alone.
    if (event == WEBKIT_LOAD_COMMITTED)
        static_cast<ShellState*>(data)->bridge.NewPage();
}

void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data)
{
    static_cast<ShellState*>(data)->bridge.NewPage();
}

} // namespace

WebKitWebView* NewMainView(ShellState& state, bool automation)
{
    g_autoptr(WebKitUserContentManager) contents = webkit_user_content_manager_new();
    g_autoptr(WebKitUserScript) script = webkit_user_script_new(BridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(contents, script);
    webkit_user_content_manager_register_script_message_handler_with_reply(contents, BridgeHandlerName, nullptr);
    // The part after the colons selects the handler by name and must equal BridgeHandlerName, or
    // no call arrives.
    g_signal_connect(contents, "script-message-with-reply-received::zintorel", G_CALLBACK(OnCallMessage), &state);

    // These properties can be set only during construction, hence g_object_new.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", state.webContext,
        "user-content-manager", contents, "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));

    auto const& colour = state.options.backgroundColour;
    // Scales 0 to 255 down to GDK's 0.0 to 1.0; 51 becomes 0.2.
    GdkRGBA background { colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, colour.alpha / 255.0 };
    webkit_web_view_set_background_color(view, &background);

    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), &state);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), &state);
    KeepOnPage(view);
    OpenNewWindowsSeparately(view, state.webContext);
    return view;
}

} // namespace zintorel::shell

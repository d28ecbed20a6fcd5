#include "BridgeScript.h"
#include "GtkShellContext.h"
#include "UiThread.h"

#include <shell/Shell.h>
#include <shell/ShellLog.h>
#include <shell/SingleInstanceLock.h>

#include <cstdlib>
#include <gtk/gtk.h>
#include <string_view>
#include <thread>
#include <vector>
#include <webkit2/webkit2.h>

namespace zintorel::shell {

namespace {

constexpr char const* PageScheme = "zintorel";
constexpr std::string_view PageOrigin = "zintorel://app/";
constexpr char const* StartUri = "zintorel://app/";

bool IsPageUri(char const* uri)
{
    return uri != nullptr && std::string_view(uri).starts_with(PageOrigin);
}

bool MayLoadInMainView(char const* uri)
{
    if (uri == nullptr)
        return false;
    std::string_view text(uri);
    return text.starts_with(PageOrigin) || text == "about:blank" || text == "about:srcdoc";
}

// Everything the window needs while it is open; it lives on the stack of Run.
struct ShellState {
    ShellState(WindowOptions const& windowOptions)
        : options(windowOptions)
        , bridge(windowOptions.boundObject, windowOptions.callMayWait, PostToUiThread)
    {
    }

    WindowOptions const& options;
    std::shared_ptr<GtkShellContext> context;
    CallBridge bridge;
    WebKitWebContext* webContext { nullptr };
    GtkWidget* window { nullptr };
    WebKitWebView* view { nullptr };
    bool viewHandedToAutomation { false };
    bool closeAsked { false };
    std::vector<std::thread> closeThreads;
};

void ServeAsset(WebKitURISchemeRequest* request, gpointer data)
{
    auto const* store = static_cast<AssetStore const*>(data);
    char const* path = webkit_uri_scheme_request_get_path(request);
    Asset const* asset = store->Find(path == nullptr ? "/" : path);

    static constexpr std::string_view NotFound = "Not found";
    std::string_view bytes = asset == nullptr ? NotFound : asset->bytes;
    // The bytes live as long as the program: the stream reads them in place.
    GInputStream* stream = g_memory_input_stream_new_from_data(bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(bytes.size()));
    if (asset == nullptr) {
        webkit_uri_scheme_response_set_status(response, 404, "Not Found");
        webkit_uri_scheme_response_set_content_type(response, "text/plain");
    } else {
        webkit_uri_scheme_response_set_status(response, 200, "OK");
        webkit_uri_scheme_response_set_content_type(response, std::string(asset->mimeType).c_str());
    }
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

gboolean OnMainViewPolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    char const* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (MayLoadInMainView(uri))
        return FALSE;
    ShellLog(LogLevel::Warning, std::string("the window stays on its page; refused to load ") + (uri ? uri : "(none)"));
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

WebKitWebView* NewSeparateView(WebKitWebContext* webContext);

// A link that asks for a new window opens in a window of its own: a plain browser window, without the call
// bridge and without a link to the view that opened it.
void OpenSeparateWindow(WebKitWebContext* webContext, char const* uri)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1000, 720);
    gtk_window_set_title(GTK_WINDOW(window), "Zintorel");
    WebKitWebView* view = NewSeparateView(webContext);
    g_signal_connect(view, "notify::title", G_CALLBACK(+[](WebKitWebView* self, GParamSpec*, gpointer window) {
        char const* title = webkit_web_view_get_title(self);
        if (title != nullptr && title[0] != '\0')
            gtk_window_set_title(GTK_WINDOW(window), title);
    }),
        window);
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
    return nullptr;
}

WebKitWebView* NewSeparateView(WebKitWebContext* webContext)
{
    WebKitUserContentManager* contents = webkit_user_content_manager_new();
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webContext, "user-content-manager", contents, nullptr));
    g_object_unref(contents);
    g_signal_connect(view, "create", G_CALLBACK(OnCreateWindow), webContext);
    return view;
}

gboolean OnCallMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data)
{
    auto* state = static_cast<ShellState*>(data);
    if (!IsPageUri(webkit_web_view_get_uri(state->view))) {
        webkit_script_message_reply_return_error_message(reply, "calls are answered only for the program's own page");
        return TRUE;
    }
    if (!jsc_value_is_string(message)) {
        webkit_script_message_reply_return_error_message(reply, "the call is no text");
        return TRUE;
    }
    gchar* text = jsc_value_to_string(message);
    std::string call(text);
    g_free(text);
    webkit_script_message_reply_ref(reply);
    g_object_ref(message);
    state->bridge.Submit(std::move(call), [reply, message](std::string answer) {
        GBytes* bytes = g_bytes_new(answer.data(), answer.size());
        JSCValue* value = jsc_value_new_string_from_bytes(jsc_value_get_context(message), bytes);
        g_bytes_unref(bytes);
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
        webkit_script_message_reply_unref(reply);
        g_object_unref(message);
    });
    return TRUE;
}

void OnAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data)
{
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Zintorel");
    webkit_application_info_set_version(info, 0, 1, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The session drives the program's one view; it gets no other.
    g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
        auto* state = static_cast<ShellState*>(data);
        if (state->viewHandedToAutomation || state->view == nullptr)
            return nullptr;
        state->viewHandedToAutomation = true;
        return state->view;
    }),
        data);
}

gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* state = static_cast<ShellState*>(data);
    if (!state->options.beforeClose)
        return FALSE;
    if (state->closeAsked)
        return TRUE;
    state->closeAsked = true;
    // The hook may show a dialog and wait for it, so it runs off the GTK thread; its answer comes back here.
    state->closeThreads.emplace_back([state] {
        bool keepOpen = state->options.beforeClose(state->context);
        PostToUiThread([state, keepOpen] {
            state->closeAsked = false;
            if (!keepOpen && state->window != nullptr)
                gtk_widget_destroy(state->window);
        });
    });
    return TRUE;
}

void OnMainWindowDestroyed(GtkWidget*, gpointer data)
{
    auto* state = static_cast<ShellState*>(data);
    state->context->WindowGone();
    state->window = nullptr;
    state->view = nullptr;
    gtk_main_quit();
}

WebKitWebView* NewMainView(ShellState& state, bool automation)
{
    WebKitUserContentManager* contents = webkit_user_content_manager_new();
    WebKitUserScript* script = webkit_user_script_new(BridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(contents, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_with_reply(contents, BridgeHandlerName, nullptr);
    g_signal_connect(contents, "script-message-with-reply-received::zintorel", G_CALLBACK(OnCallMessage), &state);

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", state.webContext,
        "user-content-manager", contents, "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
    g_object_unref(contents);

    auto const& colour = state.options.backgroundColour;
    GdkRGBA background { colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, colour.alpha / 255.0 };
    webkit_web_view_set_background_color(view, &background);

    g_signal_connect(view, "decide-policy", G_CALLBACK(OnMainViewPolicy), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(OnCreateWindow), state.webContext);
    return view;
}

} // namespace

Status Run(WindowOptions const& options)
{
    if (!options.singleInstanceId.empty() && !ClaimSingleInstance(options.singleInstanceId)) {
        ShellLog(LogLevel::Info, "the program is running already; this start ends");
        return {};
    }
    // The window's class for the desktop (task bar grouping, window rules).
    g_set_prgname("zintorel");
    g_set_application_name(options.title.c_str());
    if (!gtk_init_check(nullptr, nullptr))
        return Error { "ShellFailed", "the window cannot be opened: no display" };

    ShellState state(options);

    // Nothing of the page is kept between runs.
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    state.webContext = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_register_uri_scheme(state.webContext, PageScheme, ServeAsset, new AssetStore(options.assets),
        [](gpointer store) { delete static_cast<AssetStore*>(store); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(state.webContext);
    webkit_security_manager_register_uri_scheme_as_secure(security, PageScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, PageScheme);

    // WebKitWebDriver sets this when it starts the program: only then may an automation session drive it.
    bool automation = std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
    if (automation) {
        webkit_web_context_set_automation_allowed(state.webContext, TRUE);
        g_signal_connect(state.webContext, "automation-started", G_CALLBACK(OnAutomationStarted), &state);
    }

    state.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(state.window);
    state.context = std::make_shared<GtkShellContext>(window);
    gtk_window_set_title(window, options.title.c_str());
    gtk_window_set_default_size(window, options.width, options.height);
    if (options.minimumWidth > 0 || options.minimumHeight > 0) {
        GdkGeometry geometry {};
        geometry.min_width = options.minimumWidth;
        geometry.min_height = options.minimumHeight;
        gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    }
    if (options.startState == StartState::Maximised)
        gtk_window_maximize(window);
    g_signal_connect(state.window, "delete-event", G_CALLBACK(OnDeleteEvent), &state);
    g_signal_connect(state.window, "destroy", G_CALLBACK(OnMainWindowDestroyed), &state);

    state.view = NewMainView(state, automation);
    gtk_container_add(GTK_CONTAINER(state.window), GTK_WIDGET(state.view));
    webkit_web_view_load_uri(state.view, StartUri);
    gtk_widget_show_all(state.window);

    std::thread startupThread;
    if (options.startup)
        startupThread = std::thread([&options, context = state.context] { options.startup(context); });

    gtk_main();

    // Windows that the page opened go with the main window.
    GList* toplevels = gtk_window_list_toplevels();
    g_list_foreach(toplevels, [](gpointer window, gpointer) { g_object_ref(window); }, nullptr);
    for (GList* item = toplevels; item != nullptr; item = item->next)
        gtk_widget_destroy(GTK_WIDGET(item->data));
    g_list_free_full(toplevels, g_object_unref);

    if (startupThread.joinable())
        startupThread.join();
    for (auto& thread : state.closeThreads)
        thread.join();
    if (options.shutdown)
        options.shutdown(state.context);
    return {};
}

} // namespace zintorel::shell

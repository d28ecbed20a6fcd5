#include "AssetScheme.h"
#include "Automation.h"
#include "CloseFlow.h"
#include "MainView.h"
#include "PageAddress.h"
#include "SeparateWindows.h"
#include "ShellState.h"

#include <shell/Shell.h>
#include <shell/ShellErrors.h>

#include <thread>

namespace zintorel::shell {

Status Run(WindowOptions const& options)
{
    // The window's class for the desktop (task bar grouping, window rules).
    g_set_prgname("zintorel");
    g_set_application_name(options.title.c_str());
    if (!gtk_init_check(nullptr, nullptr))
        return Error { std::string(ErrorKind::ShellFailed), "the window cannot be opened: no display" };

    ShellState state(options);

    // Nothing of the page is kept between runs.
    g_autoptr(WebKitWebsiteDataManager) data = webkit_website_data_manager_new_ephemeral();
    g_autoptr(WebKitWebContext) webContext = webkit_web_context_new_with_website_data_manager(data);
    state.webContext = webContext;
    RegisterAssetScheme(state.webContext, options.assets);

    bool automation = AutomationRequested();
    if (automation)
        AllowAutomation(state);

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
    ConnectCloseFlow(state);

    state.view = NewMainView(state, automation);
    gtk_container_add(GTK_CONTAINER(state.window), GTK_WIDGET(state.view));
    webkit_web_view_load_uri(state.view, StartUri);
    gtk_widget_show_all(state.window);

    std::thread startupThread;
    if (options.startup)
        startupThread = std::thread([&options, context = state.context] { options.startup(context); });

    gtk_main();

    // The loop has ended: from here on this thread runs the tasks that the shell's threads post, while it
    // waits for those threads to end, and the program goes on only once no call runs.
    auto& queue = UiQueue();
    queue.EndLoop();
    CloseRemainingWindows();
    if (startupThread.joinable())
        startupThread.join();
    JoinCloseQuestions(state);
    queue.RunUntil([&state] { return state.bridge.Idle(); });
    if (options.shutdown)
        options.shutdown(state.context);
    queue.Close();
    return {};
}

} // namespace zintorel::shell

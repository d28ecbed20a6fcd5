/*
 * Compares each navigation of the main view with a short list of allowed addresses, and cancels
 * and logs the others.
 */
#include "NavigationPolicy.h"
#include "PageAddress.h"

#include <shell/ShellLog.h>

#include <string>
#include <string_view>

namespace zintorel::shell {

namespace {

bool MayLoadInMainView(char const* uri)
{
    if (uri == nullptr)
        return false;
    std::string_view text(uri);
    // The origin ends in a slash, so a host that merely begins with "app" does not match; the two
    // blank documents must match exactly.
    return text.starts_with(PageOrigin) || text == "about:blank" || text == "about:srcdoc";
}

gboolean OnMainViewPolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    // FALSE leaves the decision to WebKit. Requests for new windows take this way and reach the
    // "create" signal.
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

} // namespace

void KeepOnPage(WebKitWebView* view)
{
    g_signal_connect(view, "decide-policy", G_CALLBACK(OnMainViewPolicy), nullptr);
}

} // namespace zintorel::shell

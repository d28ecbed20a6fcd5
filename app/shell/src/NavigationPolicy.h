#pragma once

// The main view stays on the program's page: it may load the page's own addresses and blank documents,
// nothing else.

#include <webkit2/webkit2.h>

namespace zintorel::shell {

void KeepOnPage(WebKitWebView* view);

} // namespace zintorel::shell

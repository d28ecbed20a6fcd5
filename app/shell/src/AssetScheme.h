#pragma once

// The page's files, served from memory under the page's own scheme: secure and CORS-enabled, so that module
// scripts load; an unknown path gets 404.

#include <shell/AssetStore.h>

#include <webkit2/webkit2.h>

namespace zintorel::shell {

void RegisterAssetScheme(WebKitWebContext* webContext, AssetStore const& assets);

} // namespace zintorel::shell

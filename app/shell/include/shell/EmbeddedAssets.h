#pragma once

// The page's files as the build embedded them (a generated source defines this).

#include <shell/Asset.h>

#include <span>

namespace zintorel::shell {

std::span<Asset const> EmbeddedAssets();

} // namespace zintorel::shell

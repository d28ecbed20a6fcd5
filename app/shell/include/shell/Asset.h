#pragma once

// One file of the page, compiled into the program: its path under the page's root (for example
// "/assets/index.js"), its MIME type and its bytes.

#include <string_view>

namespace zintorel::shell {

struct Asset {
    std::string_view path;
    std::string_view mimeType;
    std::string_view bytes;
};

} // namespace zintorel::shell

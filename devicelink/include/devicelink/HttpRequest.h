#pragma once

#include <devicelink/Net.h>

namespace zintorel::devicelink {

// One HTTP request as the server read it, handed to the handler.
using HttpRequest = http::request<http::string_body>;

} // namespace zintorel::devicelink

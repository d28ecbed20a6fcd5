#pragma once

// Where the program's page lives: its own URI scheme, served from memory.

#include <string_view>

namespace zintorel::shell {

inline constexpr char const* PageScheme = "zintorel";
inline constexpr std::string_view PageOrigin = "zintorel://app/";
inline constexpr char const* StartUri = "zintorel://app/";

inline bool IsPageUri(char const* uri)
{
    return uri != nullptr && std::string_view(uri).starts_with(PageOrigin);
}

} // namespace zintorel::shell

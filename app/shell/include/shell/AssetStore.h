#pragma once

// The page's files as the web view sees them: looked up by the path of a request, answered from memory.

#include <shell/Asset.h>

#include <span>
#include <string_view>

namespace zintorel::shell {

class AssetStore {
public:
    explicit AssetStore(std::span<Asset const> assets)
        : m_assets(assets)
    {
    }

    // The store of the page files compiled into the program.
    static AssetStore Embedded();

    // The file at the request path ("/" names "/index.html"); null for a path that names no file.
    Asset const* Find(std::string_view path) const;

    std::span<Asset const> Assets() const { return m_assets; }

private:
    std::span<Asset const> m_assets;
};

} // namespace zintorel::shell

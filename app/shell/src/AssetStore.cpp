/*
 * Finds a file by scanning for an exact path, so the first of two equal paths wins.
 */
#include <shell/AssetStore.h>

namespace zintorel::shell {

Asset const* AssetStore::Find(std::string_view path) const
{
    if (path.empty() || path == "/")
        path = "/index.html";
    for (auto const& asset : m_assets) {
        if (asset.path == path)
            return &asset;
    }
    return nullptr;
}

} // namespace zintorel::shell

/*
 * Builds the asset store from the assets that EmbeddedAssets returns.
 */
#include <shell/AssetStore.h>
#include <shell/EmbeddedAssets.h>

namespace zintorel::shell {

AssetStore AssetStore::Embedded()
{
    return AssetStore(EmbeddedAssets());
}

} // namespace zintorel::shell

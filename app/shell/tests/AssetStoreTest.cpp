/*
 * Checks that an asset table answers request paths by exact match, first with a two-entry table
 * made here, then with the files embedded in the program. The embedded table is compared with the
 * folder that ZINTOREL_PAGE_DIR names: each regular file there must be found with equal bytes, and
 * the two counts must agree, so a file left out and a stale extra one both fail.
 */
#include <shell/AssetStore.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

using namespace zintorel::shell;

TEST(AssetStoreTest, FindsFilesByRequestPathAndRootAsIndex)
{
    static constexpr Asset assets[] = {
        { "/index.html", "text/html", "<html></html>" },
        { "/assets/index-1.js", "text/javascript", "export {}" },
    };
    AssetStore store(assets);

    ASSERT_NE(store.Find("/"), nullptr);
    EXPECT_EQ(store.Find("/")->path, "/index.html");
    EXPECT_EQ(store.Find("")->path, "/index.html");
    ASSERT_NE(store.Find("/assets/index-1.js"), nullptr);
    EXPECT_EQ(store.Find("/assets/index-1.js")->mimeType, "text/javascript");

    // Only "/" and the empty path lead to the index; a missing leading slash, a trailing slash or
    // another letter case finds nothing.
    for (auto path : { "/missing.js", "assets/index-1.js", "/assets/", "/index.html/", "/ASSETS/index-1.js" })
        EXPECT_EQ(store.Find(path), nullptr) << path;
}

TEST(AssetStoreTest, EmbeddedPageHasItsStartFileAndTypedFiles)
{
    auto store = AssetStore::Embedded();
    auto const* index = store.Find("/");
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->mimeType, "text/html");
    EXPECT_NE(index->bytes.find("Zintorel"), std::string_view::npos);

    for (auto const& asset : store.Assets()) {
        EXPECT_TRUE(asset.path.starts_with("/")) << asset.path;
        EXPECT_FALSE(asset.mimeType.empty()) << asset.path;
        if (asset.path.ends_with(".js")) {
            EXPECT_EQ(asset.mimeType, "text/javascript") << asset.path;
        }
        if (asset.path.ends_with(".png")) {
            ASSERT_GE(asset.bytes.size(), 8u) << asset.path;
            // The PNG signature holds a CR LF pair and a lone LF, so a conversion of line ends
            // would show here.
            EXPECT_EQ(asset.bytes.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8)) << asset.path;
        }
    }
}

TEST(AssetStoreTest, EmbeddedFilesAreTheBuiltFilesByteForByte)
{
    namespace fs = std::filesystem;
    fs::path root = ZINTOREL_PAGE_DIR;
    auto store = AssetStore::Embedded();

    std::set<std::string> onDisk;
    for (auto const& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        auto path = "/" + fs::relative(entry.path(), root).generic_string();
        onDisk.insert(path);
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto const* asset = store.Find(path);
        ASSERT_NE(asset, nullptr) << path;
        EXPECT_EQ(asset->bytes.size(), bytes.size()) << path;
        // Compared as a bool, so that a mismatch prints the path instead of both files' bytes.
        EXPECT_TRUE(asset->bytes == bytes) << path;
    }
    EXPECT_EQ(onDisk.size(), store.Assets().size());
}

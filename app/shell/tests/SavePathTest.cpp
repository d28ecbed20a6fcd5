/*
 * Checks how a save dialog's filter pattern and the typed name combine into the saved path:
 * DefaultExtension derives the extension, and WithDefaultExtension appends it where the name has
 * none.
 */
#include <shell/SavePath.h>

#include <gtest/gtest.h>

using namespace zintorel::shell;

TEST(SavePathTest, ExtensionComesFromTheFirstFilterPattern)
{
    EXPECT_EQ(DefaultExtension("*.ztl"), ".ztl");
    EXPECT_EQ(DefaultExtension("*.tar.gz"), ".tar.gz");
    // No single literal extension can be read from these, so the result is empty, which leaves a
    // typed name unchanged.
    for (auto pattern : { "", "*", "*.*", "ztl", "*.z?l", "*.ztl;*.json" })
        EXPECT_EQ(DefaultExtension(pattern), "") << pattern;
}

TEST(SavePathTest, AddsTheExtensionOnlyToNamesWithoutOne)
{
    // Only a dot inside the last path component counts, and not as its first character:
    // "u.d/circuito" and ".oculto" both gain ".ztl". A path ending in a slash has no name to
    // extend.
    struct Case {
        char const* typed;
        char const* saved;
    } const cases[] = {
        { "/home/u/circuito", "/home/u/circuito.ztl" },
        { "/home/u/circuito.ztl", "/home/u/circuito.ztl" },
        { "/home/u/circuito.json", "/home/u/circuito.json" },
        { "/home/u/a.b", "/home/u/a.b" },
        { "/home/u.d/circuito", "/home/u.d/circuito.ztl" },
        { "/home/u/.oculto", "/home/u/.oculto.ztl" },
        { "circuito", "circuito.ztl" },
        { "/home/u/", "/home/u/" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(WithDefaultExtension(c.typed, ".ztl"), c.saved) << c.typed;
    EXPECT_EQ(WithDefaultExtension("/home/u/circuito", ""), "/home/u/circuito");
}

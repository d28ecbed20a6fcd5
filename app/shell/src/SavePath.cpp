/*
 * Derives a default extension from a filter pattern and adds it to names without one.
 */
#include <shell/SavePath.h>

namespace zintorel::shell {

std::string DefaultExtension(std::string_view pattern)
{
    if (pattern.size() < 2 || pattern[0] != '*' || pattern[1] != '.')
        return {};
    auto extension = pattern.substr(1);
    // "*.csv" gives ".csv"; "*.*" and pattern lists give nothing.
    if (extension.find_first_of("*?[/;") != std::string_view::npos)
        return {};
    return std::string(extension);
}

std::string WithDefaultExtension(std::string path, std::string_view extension)
{
    if (extension.empty() || path.empty() || path.back() == '/')
        return path;
    auto slash = path.find_last_of('/');
    auto nameStart = slash == std::string::npos ? 0 : slash + 1;
    auto dot = path.find_last_of('.');
    // Dots in folders or at the name's start do not count: "/a.b/.x" becomes "/a.b/.x.csv".
    if (dot != std::string::npos && dot > nameStart)
        return path;
    path += extension;
    return path;
}

} // namespace zintorel::shell

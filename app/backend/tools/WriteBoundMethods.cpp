// Writes the bound methods' names with their call indices, read from the dispatcher's table, as a module
// for the page (TypeScript) or for the end-to-end harness (JavaScript), so that neither keeps a copy of the
// list. The file is replaced only when its text changes, and then at once, so that builds running side by
// side never see half of it.
//
//   zintorel_bound_methods typescript|javascript <output file>

#include <backend/Dispatcher.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace {

std::string ModuleText(bool typescript)
{
    std::ostringstream text;
    text << "// Written by the build (app/backend/tools/WriteBoundMethods.cpp) from the back end's table of bound\n"
            "// methods; do not edit. A method's call index is its position among the names in byte-wise order.\n\n"
            "export const METHOD = Object.freeze({\n";
    std::int64_t index = 0;
    for (std::string_view name : zintorel::app::BoundMethodNames())
        text << "  " << name << ": " << index++ << ",\n";
    text << (typescript ? "} as const);\n\nexport type BoundMethodName = keyof typeof METHOD;\n" : "});\n");
    return text.str();
}

std::string CurrentText(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

int main(int argc, char** argv)
{
    std::string_view const format = argc == 3 ? argv[1] : "";
    if (format != "typescript" && format != "javascript") {
        std::cerr << "usage: zintorel_bound_methods typescript|javascript <output file>\n";
        return 2;
    }
    std::filesystem::path const output = argv[2];
    std::string const text = ModuleText(format == "typescript");
    if (CurrentText(output) == text)
        return 0;

    std::filesystem::path temporary = output;
    temporary += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::cerr << "zintorel_bound_methods: cannot write " << temporary << "\n";
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, output, error);
    if (error) {
        std::cerr << "zintorel_bound_methods: cannot replace " << output << ": " << error.message() << "\n";
        std::filesystem::remove(temporary, error);
        return 1;
    }
    return 0;
}

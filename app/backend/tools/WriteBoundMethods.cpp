// Writes the bound methods' names with their call indices, read from the dispatcher's table, as a module
// for the page (TypeScript) or for the end-to-end harness (JavaScript), so that neither keeps a copy of the
// list. The file is replaced only when its text changes, and then at once, so that builds running side by
// side never see half of it.
//
//   zintorel_bound_methods typescript|javascript <output file>

#include <backend/Dispatcher.h>
#include <backend/FileWriting.h>

#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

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

} // namespace

int main(int argc, char** argv)
{
    std::string_view const format = argc == 3 ? argv[1] : "";
    if (format != "typescript" && format != "javascript") {
        std::cerr << "usage: zintorel_bound_methods typescript|javascript <output file>\n";
        return 2;
    }
    std::string const output = argv[2];
    std::string const text = ModuleText(format == "typescript");
    // A file longer than the text differs from it, so no more than the text's length is read; a file that is
    // missing or cannot be read is written anew.
    auto const current = zintorel::app::ReadWholeFile(output, text.size());
    if (current.HasValue() && current.Value() == text)
        return 0;

    auto const written = zintorel::app::WriteFileReplacing(output, text, 0666);
    if (written.HasError()) {
        std::cerr << "zintorel_bound_methods: " << written.GetError().message << "\n";
        return 1;
    }
    return 0;
}

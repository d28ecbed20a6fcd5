/*
 * Saves and opens circuit files through the shell's file dialogs. Saving asks for a path, encodes
 * the circuit and replaces the file; opening asks for a path, reads the file up to a size limit,
 * decodes it and makes sure that an unnamed circuit takes its name from the file. The first step
 * that fails ends the call with an Error whose kind tells which step it was.
 */
#include <backend/Backend.h>

#include <backend/BackendErrors.h>
#include <backend/FileWriting.h>

#include <circuitfile/CircuitFileCodec.h>

#include <fmt/format.h>

namespace zintorel::app {

namespace {

// Read and write for the owner, read for others. WriteFileReplacing applies this only to a new
// file, less the process's creation mask; a regular file that exists keeps its own bits.
constexpr mode_t circuitFilePermissions = 0644;

std::vector<FileFilter> CircuitFileFilters()
{
    return { FileFilter { .displayName = "Circuitos Zintorel (*.ztl)", .pattern = "*.ztl" } };
}

Error DialogError(std::string_view message)
{
    return Error { .kind = std::string(ErrorKind::DialogFailed), .message = std::string(message) };
}

// The part of the path after its last "\" or "/".
std::string BaseName(std::string const& path)
{
    // Both separators count, so "C:\work/adder.ztl" gives "adder.ztl". A path without a separator
    // is returned whole.
    auto const separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

} // namespace

Result<std::string> Backend::SaveFileDialog(std::string const& defaultFilename, circuitfile::CircuitFile const& circuit)
{
    // Loaded once into a local, so the null check and the dialog call use the same context even if
    // the member changes in between.
    auto const context = shellContext.load();
    if (!context)
        return DialogError("the save dialog cannot be shown before the window is ready");
    auto const chosen = context->SaveFileDialog(SaveDialogOptions {
        .title = "Onde salvar o circuito?",
        .defaultDirectory = {},
        .defaultFilename = defaultFilename,
        .filters = CircuitFileFilters(),
    });
    if (chosen.HasError())
        return DialogError("the save dialog failed");

    // Encoded before the file is touched, so a circuit that cannot be encoded leaves an existing
    // file as it was.
    auto const bytes = circuitfile::EncodeCircuitFile(circuit);
    if (bytes.HasError())
        return Error { .kind = std::string(ErrorKind::EncodeFailed), .message = fmt::format("the circuit cannot be encoded: {}", bytes.GetError().message) };

    // A cancelled dialog gives an empty path, which fails here.
    auto const written = WriteFileReplacing(chosen.Value(), bytes.Value(), circuitFilePermissions);
    if (written.HasError())
        return Error { .kind = std::string(ErrorKind::WriteFailed), .message = fmt::format("the circuit file cannot be written: {}", written.GetError().message) };
    return chosen.Value();
}

Result<circuitfile::LoadedCircuit> Backend::OpenFileDialog()
{
    auto const context = shellContext.load();
    if (!context)
        return DialogError("the open dialog cannot be shown before the window is ready");
    auto const chosen = context->OpenFileDialog(OpenDialogOptions {
        .title = "Qual circuito abrir?",
        .defaultDirectory = {},
        .defaultFilename = {},
        .filters = CircuitFileFilters(),
    });
    if (chosen.HasError())
        return DialogError("the open dialog failed");

    // A cancelled dialog gives an empty path, which fails here.
    auto const bytes = ReadWholeFile(chosen.Value(), LargestCircuitFileBytes);
    if (bytes.HasError())
        return Error { .kind = std::string(ErrorKind::ReadFailed), .message = fmt::format("the circuit file cannot be read: {}", bytes.GetError().message) };

    auto decoded = circuitfile::DecodeCircuitFile(bytes.Value());
    if (decoded.HasError())
        return Error { .kind = std::string(ErrorKind::DecodeFailed), .message = "the file does not hold a circuit" };

    circuitfile::LoadedCircuit loaded { .Filename = BaseName(chosen.Value()), .Circuit = std::move(decoded).Value() };
    // A name stored in the file wins. Otherwise the filename is cut at its last dot, so
    // "adder.v2.ztl" gives "adder.v2", and a filename without a dot is used whole.
    if (loaded.Circuit.circuit_name.empty()) {
        auto const dot = loaded.Filename.rfind('.');
        loaded.Circuit.circuit_name = dot == std::string::npos ? loaded.Filename : loaded.Filename.substr(0, dot);
    }
    return loaded;
}

} // namespace zintorel::app

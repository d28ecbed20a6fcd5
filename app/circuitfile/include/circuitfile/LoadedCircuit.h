#pragma once

#include <circuitfile/CircuitFile.h>

#include <string>

namespace zintorel::circuitfile {

// The answer to opening a circuit file: the file's base name, extension included, and its circuit.
struct LoadedCircuit {
    std::string Filename;
    CircuitFile Circuit;

    bool operator==(LoadedCircuit const&) const = default;
};

} // namespace zintorel::circuitfile

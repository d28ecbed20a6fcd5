/*
 * Sets the level of a source and reads the levels of sources, nodes and output readers as words.
 * Each method looks its element up by id and ends the process through LogFatal when there is none,
 * so the code after the check can use the pointer.
 */
#include <backend/Backend.h>

#include <backend/Log.h>

#include <engine/Simulator.h>

#include <fmt/format.h>

namespace zintorel::app {

// Also called by clockLoop and pollExternalSources; the latter passes on a board's reading as it
// came.
void Backend::SetSourceState(std::int64_t sourceId, std::string const& levelName)
{
    auto const source = simulator->RetrieveSource(sourceId);
    if (!source)
        LogFatal(fmt::format("SetSourceState: no source has the id {}", sourceId));
    // Level words only, byte for byte; any other text changes nothing.
    if (levelName == "HIGH")
        (void)source->SetLevel(engine::LevelHigh);
    else if (levelName == "LOW")
        (void)source->SetLevel(engine::LevelLow);
    else if (levelName == "UNKNOWN")
        (void)source->SetLevel(engine::LevelUnknown);
}

std::string Backend::ReadSourceState(std::int64_t sourceId)
{
    auto const source = simulator->RetrieveSource(sourceId);
    if (!source)
        LogFatal(fmt::format("ReadSourceState: no source has the id {}", sourceId));
    return source->CurrentOutput().String();
}

std::string Backend::ReadNodeState(std::int64_t nodeId)
{
    auto const node = simulator->RetrieveNode(nodeId);
    if (!node)
        LogFatal(fmt::format("ReadNodeState: no node has the id {}", nodeId));
    return node->ReadState().String();
}

std::string Backend::ReadOutputState(std::int64_t outputId)
{
    auto const reader = simulator->RetrieveOutputReader(outputId);
    if (!reader)
        LogFatal(fmt::format("ReadOutputState: no output reader has the id {}", outputId));
    // pushExternalOutputs compares this word with "UNKNOWN" and sends other words to the board.
    return reader->ReadState().String();
}

} // namespace zintorel::app

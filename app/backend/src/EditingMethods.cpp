/*
 * Turns editing calls that name circuit elements by integer id into calls on the engine's
 * simulator. The create methods add an element and hand back its id, which later calls pass in
 * again. The attach and unattach methods first resolve their ids to shared pointers through the
 * helpers below, which end the process on an id that matches nothing. What the simulator refuses
 * is dropped when attaching and logged when unattaching, while LinkNodes traces its work to
 * standard output and returns the status to its caller.
 */
#include <backend/Backend.h>

#include <backend/Log.h>

#include <engine/Simulator.h>

#include <fmt/format.h>

#include <cstdio>
#include <optional>
#include <string_view>

namespace zintorel::app {

namespace {

// One trace write of LinkNodes: reaches standard output whole.
void TraceWrite(std::string const& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushed after each write, so the line traced before the link call has already left the stdio
    // buffer if the process ends during that call.
    std::fflush(stdout);
}

// The `{:?}` format puts the state text in quotes and escapes special characters, and the doubled
// braces print as single ones. A null pointer becomes "none", which lets LinkNodes trace an id
// that matched no node.
std::string DescribeNode(std::shared_ptr<engine::Node> const& node)
{
    if (!node)
        return "none";
    return fmt::format("Node{{Id:{}, State:{:?}}}", node->GetId(), node->ReadState().Text());
}

std::string DescribeLevel(std::shared_ptr<engine::Node> const& node)
{
    if (!node)
        return "none (no such node)";
    return node->ReadState().String();
}

// The element that a call names by id; an id that no element of the role's kinds has ends the process.
std::shared_ptr<engine::Node> NodeOrFatal(engine::Simulator& simulator, std::string_view method, std::int64_t nodeId)
{
    auto node = simulator.RetrieveNode(nodeId);
    if (!node)
        LogFatal(fmt::format("{}: no node has the id {}", method, nodeId));
    return node;
}

// An output reader first, a logic gate second.
std::shared_ptr<engine::InputReceiver> ReceiverOrFatal(engine::Simulator& simulator, std::string_view method, std::int64_t componentId)
{
    // The result is held as the base type, so callers treat a reader and a gate alike. The gate
    // lookup runs only when no reader has the id.
    std::shared_ptr<engine::InputReceiver> receiver = simulator.RetrieveOutputReader(componentId);
    if (!receiver)
        receiver = simulator.RetrieveLogicGate(componentId);
    if (!receiver)
        LogFatal(fmt::format("{}: no output reader or logic gate has the id {}", method, componentId));
    return receiver;
}

// A source first, a logic gate second.
std::shared_ptr<engine::OutputProvider> ProviderOrFatal(engine::Simulator& simulator, std::string_view method, std::int64_t componentId)
{
    std::shared_ptr<engine::OutputProvider> provider = simulator.RetrieveSource(componentId);
    if (!provider)
        provider = simulator.RetrieveLogicGate(componentId);
    if (!provider)
        LogFatal(fmt::format("{}: no source or logic gate has the id {}", method, componentId));
    return provider;
}

} // namespace

std::int64_t Backend::CreateSource()
{
    // The level is set before the id is handed out, so a caller gets to know the source only after
    // the low level has been applied.
    auto const source = simulator->AddSource();
    (void)source->SetLevel(engine::LevelLow);
    return source->GetId();
}

std::int64_t Backend::CreateGate(std::string const& kind)
{
    // Compared byte for byte, by length and then by character codes.
    std::shared_ptr<engine::LogicGate> gate;
    if (kind == "OR")
        gate = simulator->AddOrGate();
    else if (kind == "AND")
        gate = simulator->AddAndGate();
    else if (kind == "NOR")
        gate = simulator->AddNorGate();
    else if (kind == "NOT")
        gate = simulator->AddNotGate();
    else if (kind == "XOR")
        gate = simulator->AddXorGate();
    else if (kind == "NAND")
        gate = simulator->AddNandGate();
    else
        LogFatal(fmt::format("CreateGate: {:?} is not a gate kind", kind));
    // An unlisted kind, such as "and" in lower case, ends the process in the last branch, so this
    // line is reached only after one of the add calls has assigned the gate.
    return gate->GetId();
}

std::int64_t Backend::CreateNode()
{
    return simulator->AddNode()->GetId();
}

std::int64_t Backend::CreateOutput()
{
    return simulator->AddOutputReader()->GetId();
}

// Both ids are resolved before the simulator is asked to attach, so an unknown id ends the process
// before the net is touched. The input index is passed on as it came; its range is left to the
// simulator.
void Backend::AttachNodeToInput(std::int64_t nodeId, std::int64_t componentId, std::int64_t inputIndex)
{
    auto const node = NodeOrFatal(*simulator, "AttachNodeToInput", nodeId);
    auto const receiver = ReceiverOrFatal(*simulator, "AttachNodeToInput", componentId);
    // A refusal (an input out of range or already fed) changes nothing and is not reported.
    (void)simulator->AttachNodeToInput(node, receiver, inputIndex);
}

// Takes the driving side of a component, a source or a gate. A gate's id is accepted here and in
// AttachNodeToInput, so the method called decides which side of the gate is meant.
void Backend::AttachNodeToOutput(std::int64_t nodeId, std::int64_t componentId)
{
    auto const node = NodeOrFatal(*simulator, "AttachNodeToOutput", nodeId);
    auto const provider = ProviderOrFatal(*simulator, "AttachNodeToOutput", componentId);
    // A refusal (the net already has a driver) changes nothing and is not reported.
    (void)simulator->AttachNodeToOutput(node, provider);
}

void Backend::UnattachInputFromNode(std::int64_t componentId, std::int64_t inputIndex)
{
    auto const receiver = ReceiverOrFatal(*simulator, "UnattachInputFromNode", componentId);
    auto const status = simulator->UnattachInputFromNode(receiver, inputIndex);
    // The method returns nothing, so the log line is the only sign of a failure.
    if (status.HasError())
        LogLine(status.GetError().message);
}

// Only the chosen branch of the conditional runs, so a node is looked up only when an id is given.
// An id that is given but unknown ends the process; it does not fall back to the first attachment.
void Backend::UnattachOutputFromNode(std::int64_t componentId, std::optional<std::int64_t> nodeId)
{
    auto const provider = ProviderOrFatal(*simulator, "UnattachOutputFromNode", componentId);
    // Without a node, the provider's first attachment goes.
    auto const status = nodeId ? simulator->UnattachOutputFromNode(provider, NodeOrFatal(*simulator, "UnattachOutputFromNode", *nodeId))
                               : simulator->UnattachOutputFromNode(provider);
    if (status.HasError())
        LogLine(status.GetError().message);
}

Status Backend::LinkNodes(std::int64_t nodeAId, std::int64_t nodeBId)
{
    // Looked up without NodeOrFatal, so an unknown id does not end the process here: the null
    // pointer goes to the simulator, and the outcome reaches the caller as a status.
    auto const nodeA = simulator->RetrieveNode(nodeAId);
    auto const nodeB = simulator->RetrieveNode(nodeBId);
    TraceWrite(fmt::format("LinkNodes: node A {} (id {}), node B {} (id {})\n", DescribeNode(nodeA), nodeAId, DescribeNode(nodeB), nodeBId));
    auto status = simulator->LinkNodes(nodeA, nodeB);
    if (status.HasError())
        TraceWrite(status.GetError().Render());
    // Read again after the attempt, whether it succeeded or not, so the trace shows both nodes
    // before and after the link.
    TraceWrite(fmt::format("LinkNodes: node A level {}\n", DescribeLevel(nodeA)));
    TraceWrite(fmt::format("LinkNodes: node B level {}\n", DescribeLevel(nodeB)));
    return status;
}

} // namespace zintorel::app

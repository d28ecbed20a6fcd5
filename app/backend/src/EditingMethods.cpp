#include <backend/Backend.h>

#include <backend/Log.h>

#include <engine/Simulator.h>

#include <fmt/format.h>

#include <cstdio>
#include <string_view>

namespace zintorel::app {

namespace {

// One trace write of LinkNodes: reaches standard output whole.
void TraceWrite(std::string const& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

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

} // namespace

std::int64_t Backend::CreateSource()
{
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

void Backend::AttachNodeToInput(std::int64_t nodeId, std::int64_t componentId, std::int64_t inputIndex)
{
    auto const node = simulator->RetrieveNode(nodeId);
    if (!node)
        LogFatal(fmt::format("AttachNodeToInput: no node has the id {}", nodeId));
    std::shared_ptr<engine::InputReceiver> receiver = simulator->RetrieveOutputReader(componentId);
    if (!receiver)
        receiver = simulator->RetrieveLogicGate(componentId);
    if (!receiver)
        LogFatal(fmt::format("AttachNodeToInput: no output reader or logic gate has the id {}", componentId));
    // A refusal (an input out of range or already fed) changes nothing and is not reported.
    (void)simulator->AttachNodeToInput(node, receiver, inputIndex);
}

void Backend::AttachNodeToOutput(std::int64_t nodeId, std::int64_t componentId)
{
    auto const node = simulator->RetrieveNode(nodeId);
    if (!node)
        LogFatal(fmt::format("AttachNodeToOutput: no node has the id {}", nodeId));
    std::shared_ptr<engine::OutputProvider> provider = simulator->RetrieveSource(componentId);
    if (!provider)
        provider = simulator->RetrieveLogicGate(componentId);
    if (!provider)
        LogFatal(fmt::format("AttachNodeToOutput: no source or logic gate has the id {}", componentId));
    // A refusal (the net already has a driver) changes nothing and is not reported.
    (void)simulator->AttachNodeToOutput(node, provider);
}

void Backend::UnattachInputFromNode(std::int64_t componentId, std::int64_t inputIndex)
{
    std::shared_ptr<engine::InputReceiver> receiver = simulator->RetrieveOutputReader(componentId);
    if (!receiver)
        receiver = simulator->RetrieveLogicGate(componentId);
    if (!receiver)
        LogFatal(fmt::format("UnattachInputFromNode: no output reader or logic gate has the id {}", componentId));
    auto const status = simulator->UnattachInputFromNode(receiver, inputIndex);
    if (status.HasError())
        LogLine(status.GetError().message);
}

void Backend::UnattachOutputFromNode(std::int64_t componentId)
{
    std::shared_ptr<engine::OutputProvider> provider = simulator->RetrieveSource(componentId);
    if (!provider)
        provider = simulator->RetrieveLogicGate(componentId);
    if (!provider)
        LogFatal(fmt::format("UnattachOutputFromNode: no source or logic gate has the id {}", componentId));
    auto const status = simulator->UnattachOutputFromNode(provider);
    if (status.HasError())
        LogLine(status.GetError().message);
}

Status Backend::LinkNodes(std::int64_t nodeAId, std::int64_t nodeBId)
{
    auto const nodeA = simulator->RetrieveNode(nodeAId);
    auto const nodeB = simulator->RetrieveNode(nodeBId);
    TraceWrite(fmt::format("LinkNodes: node A {} (id {}), node B {} (id {})\n", DescribeNode(nodeA), nodeAId, DescribeNode(nodeB), nodeBId));
    auto status = simulator->LinkNodes(nodeA, nodeB);
    if (status.HasError())
        TraceWrite(status.GetError().Render());
    TraceWrite(fmt::format("LinkNodes: node A level {}\n", DescribeLevel(nodeA)));
    TraceWrite(fmt::format("LinkNodes: node B level {}\n", DescribeLevel(nodeB)));
    return status;
}

} // namespace zintorel::app

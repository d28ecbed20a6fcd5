#include "engine/Simulator.h"

#include "EngineError.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace zintorel::engine {

namespace {

// An output iterator that appends to a position list.
struct Appender {
    using iterator_category = std::output_iterator_tag;
    using value_type = void;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = void;

    PositionList& list;
    Appender& operator*() { return *this; }
    Appender& operator++() { return *this; }
    Appender operator++(int) { return *this; }
    Appender& operator=(std::size_t position)
    {
        list.push_back(position);
        return *this;
    }
};

// The list's last position moves to `position`: it is the greatest of all, so the back of its list.
void MoveLastTo(PositionList& positions, std::size_t last, std::size_t position)
{
    if (!positions.empty() && positions.back() == last)
        positions.pop_back();
    positions.InsertSorted(position);
}

// The element object behind a role, whichever role it is seen through; a gate is one object in both.
void const* ElementOf(OutputProvider const& provider)
{
    return dynamic_cast<void const*>(&provider);
}

void const* ElementOf(InputReceiver const& receiver)
{
    return dynamic_cast<void const*>(&receiver);
}

Error InputOutOfRangeError(std::int64_t index)
{
    return MakeError(ErrorKind::InputOutOfRange, "input " + std::to_string(index) + " is out of range", ErrorFieldName::Index, index);
}

} // namespace

Simulator::Simulator(std::int64_t cascadeStepLimit)
    : idSequence(NewIdSequence())
    , registry(std::make_unique<ElementRegistry>())
    , cascadeStepLimit(cascadeStepLimit)
{
}

Simulator::~Simulator() = default;

std::unique_ptr<Simulator> NewSimulator()
{
    return std::make_unique<Simulator>();
}

std::unique_ptr<Simulator> NewSimulator(std::int64_t cascadeStepLimit)
{
    return std::make_unique<Simulator>(cascadeStepLimit);
}

// Creation ---------------------------------------------------------------------------------------------

std::shared_ptr<Source> Simulator::AddSource()
{
    std::lock_guard lock(engineMutex);
    auto const id = idSequence->Next();
    auto source = std::make_shared<Source>(id, this);
    (void)registry->RegisterSource(id, source);
    return source;
}

std::shared_ptr<Node> Simulator::AddNode()
{
    std::lock_guard lock(engineMutex);
    auto const id = idSequence->Next();
    auto const netId = idSequence->Next();
    auto node = std::make_shared<Node>(id, this);
    auto const position = registry->nodeEntries.size();
    if (registry->RegisterNode(id, node, netId)) {
        node->entryPosition = position;
        auto& index = nodeIndexes.emplace_back(NodeIndex { node.get(), nullptr, {}, {}, Net { netId, { position }, 0 } });
        index.net = &index.ownNet;
        netsById.emplace(netId, &index.ownNet);
    }
    return node;
}

std::shared_ptr<OutputReader> Simulator::AddOutputReader()
{
    std::lock_guard lock(engineMutex);
    auto const id = idSequence->Next();
    auto reader = std::make_shared<OutputReader>(this, id);
    (void)registry->RegisterOutputReader(id, reader);
    return reader;
}

std::shared_ptr<LogicGate> Simulator::AddGate(GateFactory factory)
{
    auto const id = idSequence->Next();
    auto gate = factory(this, id);
    (void)registry->RegisterLogicGate(id, gate);
    return gate;
}

std::shared_ptr<LogicGate> Simulator::AddNotGate()
{
    std::lock_guard lock(engineMutex);
    return AddGate(NewNotGate);
}

std::shared_ptr<LogicGate> Simulator::AddAndGate()
{
    std::lock_guard lock(engineMutex);
    return AddGate(NewAndGate);
}

std::shared_ptr<LogicGate> Simulator::AddOrGate()
{
    std::lock_guard lock(engineMutex);
    return AddGate(NewOrGate);
}

std::shared_ptr<LogicGate> Simulator::AddNandGate()
{
    std::lock_guard lock(engineMutex);
    return AddGate(NewNandGate);
}

std::shared_ptr<LogicGate> Simulator::AddNorGate()
{
    std::lock_guard lock(engineMutex);
    return AddGate(NewNorGate);
}

std::shared_ptr<LogicGate> Simulator::AddXorGate()
{
    std::lock_guard lock(engineMutex);
    return AddGate(NewXorGate);
}

// Lookup -----------------------------------------------------------------------------------------------

std::shared_ptr<Source> Simulator::RetrieveSource(std::int64_t id)
{
    std::lock_guard lock(engineMutex);
    return registry->GetSource(id);
}

std::shared_ptr<LogicGate> Simulator::RetrieveLogicGate(std::int64_t id)
{
    std::lock_guard lock(engineMutex);
    return registry->GetLogicGate(id);
}

std::shared_ptr<OutputReader> Simulator::RetrieveOutputReader(std::int64_t id)
{
    std::lock_guard lock(engineMutex);
    return registry->GetOutputReader(id);
}

std::shared_ptr<Node> Simulator::RetrieveNode(std::int64_t id)
{
    std::lock_guard lock(engineMutex);
    return registry->GetNode(id);
}

// Indexes ----------------------------------------------------------------------------------------------

bool Simulator::IsRegistered(Node const& node) const
{
    auto const position = node.entryPosition;
    return node.simulator == this && position < nodeIndexes.size() && nodeIndexes[position].node == &node;
}

Simulator::NodeIndex* Simulator::FindNodeIndex(Node const& node)
{
    if (IsRegistered(node))
        return &nodeIndexes[node.entryPosition];
    auto const found = foreignNodeIndexes.find(&node);
    return found == foreignNodeIndexes.end() ? nullptr : &found->second;
}

Simulator::NodeIndex& Simulator::NodeIndexFor(Node const& node)
{
    if (IsRegistered(node))
        return nodeIndexes[node.entryPosition];
    return foreignNodeIndexes[&node];
}

Simulator::ProviderIndex* Simulator::FindProviderIndex(OutputProvider const& provider)
{
    auto const found = providerIndexes.find(&provider);
    return found == providerIndexes.end() ? nullptr : found->second;
}

// A new record is shared with the element's other role, when it plays one and has a record already.
Simulator::ProviderIndex& Simulator::ProviderIndexFor(OutputProvider const& provider)
{
    auto [found, created] = providerIndexes.try_emplace(&provider, nullptr);
    if (created) {
        ElementIndex* shared = nullptr;
        if (auto const* receiver = dynamic_cast<InputReceiver const*>(&provider)) {
            auto const other = receiverIndexes.find(receiver);
            if (other != receiverIndexes.end())
                shared = other->second;
        }
        found->second = shared != nullptr ? shared : &elementIndexes.emplace_back();
    }
    return *found->second;
}

Simulator::ReceiverIndex* Simulator::FindReceiverIndex(InputReceiver const& receiver)
{
    auto const found = receiverIndexes.find(&receiver);
    return found == receiverIndexes.end() ? nullptr : found->second;
}

Simulator::ReceiverIndex& Simulator::ReceiverIndexFor(InputReceiver const& receiver)
{
    auto [found, created] = receiverIndexes.try_emplace(&receiver, nullptr);
    if (created) {
        ElementIndex* shared = nullptr;
        if (auto const* provider = dynamic_cast<OutputProvider const*>(&receiver)) {
            auto const other = providerIndexes.find(provider);
            if (other != providerIndexes.end())
                shared = other->second;
        }
        found->second = shared != nullptr ? shared : &elementIndexes.emplace_back();
    }
    return *found->second;
}

InputLevels Simulator::InputLevelsOf(ReceiverIndex const& index) const
{
    InputLevels inputs;
    for (auto const position : index.inputs) {
        auto const& record = inputRecords[position];
        inputs.Set(record.inputIndex, record.attachedNode->state);
    }
    return inputs;
}

void Simulator::ReEvaluate(InputReceiver& receiver, ReceiverIndex& index, EngineLocked locked)
{
    auto const inputs = InputLevelsOf(index);
    if (observer != nullptr)
        observer->OnApplyInputs(receiver, inputs);
    evaluatedElement = ElementOf(receiver);
    evaluatedIndex = &index;
    receiver.ApplyInputs(inputs, locked);
}

void Simulator::RemoveInputAttachment(std::size_t position)
{
    auto const last = inputAttachments.size() - 1;
    auto const removed = inputRecords[position];
    removed.node->inputs.EraseSorted(position);
    removed.receiver->inputs.EraseSorted(position);
    if (position != last) {
        auto const moved = inputRecords[last];
        MoveLastTo(moved.node->inputs, last, position);
        MoveLastTo(moved.receiver->inputs, last, position);
        inputAttachments[position] = std::move(inputAttachments[last]);
        inputRecords[position] = moved;
    }
    inputAttachments.pop_back();
    inputRecords.pop_back();
}

void Simulator::RemoveOutputAttachment(std::size_t position)
{
    auto const last = outputAttachments.size() - 1;
    auto const removed = outputRecords[position];
    removed.node->outputs.EraseSorted(position);
    removed.provider->outputs.EraseSorted(position);
    removed.node->net->drivenCount -= 1;
    if (position != last) {
        auto const moved = outputRecords[last];
        MoveLastTo(moved.node->outputs, last, position);
        MoveLastTo(moved.provider->outputs, last, position);
        outputAttachments[position] = std::move(outputAttachments[last]);
        outputRecords[position] = moved;
    }
    outputAttachments.pop_back();
    outputRecords.pop_back();
}

// Nets -------------------------------------------------------------------------------------------------

Status Simulator::LinkNodes(std::shared_ptr<Node> const& a, std::shared_ptr<Node> const& b)
{
    std::lock_guard lock(engineMutex);
    std::lock_guard registryLock(registry->registryMutex);

    if (!a || !b || !IsRegistered(*a) || !IsRegistered(*b))
        return MakeError(ErrorKind::NodeNotRegistered, "cannot link nodes: a node is not registered");

    Net* const netA = nodeIndexes[a->entryPosition].net;
    Net* const netB = nodeIndexes[b->entryPosition].net;
    bool const drivenA = netA->drivenCount > 0;
    bool const drivenB = netB != netA && netB->drivenCount > 0;
    if (drivenA && drivenB)
        return MakeError(ErrorKind::NetsBothDriven, "cannot link nodes: both nets are driven");

    // The driver is the first output attachment of the last member, in registry order, that has one.
    std::shared_ptr<OutputProvider> driver;
    if (drivenA || drivenB) {
        auto const& members = (drivenA ? netA : netB)->members;
        for (auto member = members.rbegin(); member != members.rend(); ++member) {
            auto const& outputs = nodeIndexes[*member].outputs;
            if (!outputs.empty()) {
                driver = outputAttachments[outputs.front()].provider;
                break;
            }
        }
    }

    // The driven net's id survives; when neither is driven, a's.
    if (netA != netB) {
        Net* const from = drivenB ? netA : netB;
        Net* const to = drivenB ? netB : netA;
        auto& entries = registry->nodeEntries;
        for (auto const member : from->members) {
            entries[member].netId = to->id;
            nodeIndexes[member].net = to;
        }
        Positions merged;
        merged.Reserve(from->members.size() + to->members.size());
        std::merge(from->members.begin(), from->members.end(), to->members.begin(), to->members.end(), Appender { merged });
        to->members = std::move(merged);
        to->drivenCount += from->drivenCount;
        netsById.erase(from->id);
        from->members.clear();
        from->drivenCount = 0;
    }

    if (driver)
        PropagateFromSource(*driver, EngineLocked {});
    return {};
}

// Attachments ------------------------------------------------------------------------------------------

Status Simulator::AttachNodeToInput(std::shared_ptr<Node> const& node, std::shared_ptr<InputReceiver> const& receiver, std::int64_t index)
{
    std::lock_guard lock(engineMutex);
    std::lock_guard attachLock(attachMutex);

    if (index < 0 || index >= receiver->InputCount())
        return InputOutOfRangeError(index);
    if (auto const* existing = FindReceiverIndex(*receiver)) {
        for (auto const position : existing->inputs) {
            if (inputRecords[position].inputIndex == index)
                return MakeError(ErrorKind::InputTaken, "input " + std::to_string(index) + " is already attached", ErrorFieldName::Index, index);
        }
    }

    auto& receiverIndex = ReceiverIndexFor(*receiver);
    auto& nodeIndex = NodeIndexFor(*node);
    auto const position = inputAttachments.size();
    inputAttachments.push_back(InputAttachment { node, receiver, index });
    inputRecords.push_back(InputRecord { &nodeIndex, &receiverIndex, node.get(), receiver.get(), index });
    nodeIndex.inputs.push_back(position);
    receiverIndex.inputs.push_back(position);

    ReEvaluate(*receiver, receiverIndex, EngineLocked {});
    return {};
}

Status Simulator::AttachNodeToOutput(std::shared_ptr<Node> const& node, std::shared_ptr<OutputProvider> const& provider)
{
    std::lock_guard lock(engineMutex);
    std::lock_guard attachLock(attachMutex);

    if (!node || !IsRegistered(*node))
        return MakeError(ErrorKind::NodeNotRegistered, "cannot attach an output: the node is not registered");
    auto& nodeIndex = nodeIndexes[node->entryPosition];
    auto& net = *nodeIndex.net;
    if (net.drivenCount > 0)
        return MakeError(ErrorKind::NetAlreadyDriven, "cannot attach an output: the node's net is already driven");

    auto& providerIndex = ProviderIndexFor(*provider);
    auto const position = outputAttachments.size();
    outputAttachments.push_back(OutputAttachment { node, provider });
    outputRecords.push_back(OutputRecord { &nodeIndex, &providerIndex });
    nodeIndex.outputs.push_back(position);
    providerIndex.outputs.push_back(position);
    net.drivenCount += 1;

    auto const level = provider->CurrentOutput(EngineLocked {});
    SetLevelOfNet(net, level);
    return {};
}

Status Simulator::UnattachInputFromNode(std::shared_ptr<InputReceiver> const& receiver, std::int64_t index)
{
    std::lock_guard lock(engineMutex);

    if (index < 0 || index >= receiver->InputCount())
        return InputOutOfRangeError(index);
    if (auto* receiverIndex = FindReceiverIndex(*receiver)) {
        for (auto const position : receiverIndex->inputs) {
            if (inputRecords[position].inputIndex == index) {
                RemoveInputAttachment(position);
                ReEvaluate(*receiver, *receiverIndex, EngineLocked {});
                return {};
            }
        }
    }
    return MakeError(ErrorKind::InputNotAttached, "input " + std::to_string(index) + " is not attached", ErrorFieldName::Index, index);
}

Status Simulator::UnattachOutputFromNode(std::shared_ptr<OutputProvider> const& provider)
{
    std::lock_guard lock(engineMutex);

    auto const* providerIndex = FindProviderIndex(*provider);
    if (providerIndex == nullptr || providerIndex->outputs.empty())
        return MakeError(ErrorKind::OutputNotAttached, "the output is not attached");
    DetachOutputAt(providerIndex->outputs.front());
    return {};
}

Status Simulator::UnattachOutputFromNode(std::shared_ptr<OutputProvider> const& provider, std::shared_ptr<Node> const& node)
{
    std::lock_guard lock(engineMutex);

    if (auto const* providerIndex = FindProviderIndex(*provider)) {
        for (auto const position : providerIndex->outputs) {
            if (outputAttachments[position].attachedNode == node) {
                DetachOutputAt(position);
                return {};
            }
        }
    }
    return MakeError(ErrorKind::OutputNotAttached, "the output does not drive this node");
}

// Removes the output attachment and resets its node, which propagates when the node was not unknown.
void Simulator::DetachOutputAt(std::size_t position)
{
    auto node = outputAttachments[position].attachedNode;
    RemoveOutputAttachment(position);
    node->SetState(LevelUnknown, EngineLocked {});
}

// Propagation ------------------------------------------------------------------------------------------

void Simulator::PropagateFromSource(OutputProvider const& provider, EngineLocked locked)
{
    if (observer != nullptr)
        observer->OnPropagateFromSource(provider);
    auto const* providerIndex = ElementOf(provider) == evaluatedElement ? evaluatedIndex : FindProviderIndex(provider);
    if (providerIndex == nullptr || providerIndex->outputs.empty())
        return;
    if (providerIndex->outputs.size() > 1) {
        PushFrame(CascadeFrame { CascadeFrame::Kind::FromProvider, &providerIndex->outputs, 0, {}, &provider });
        return;
    }
    auto const* net = outputRecords[providerIndex->outputs.front()].node->net;
    if (net == nullptr)
        return;
    SetLevelOfNet(*net, provider.CurrentOutput(locked));
}

void Simulator::SetNetLevel(std::int64_t netId, Level const& level, EngineLocked)
{
    auto const found = netsById.find(netId);
    if (found == netsById.end()) {
        if (observer != nullptr)
            observer->OnSetNetLevel(netId, level);
        return;
    }
    SetLevelOfNet(*found->second, level);
}

void Simulator::SetLevelOfNet(Net const& net, Level level)
{
    if (observer != nullptr)
        observer->OnSetNetLevel(net.id, level);
    PushFrame(CascadeFrame { CascadeFrame::Kind::SetNet, &net.members, 0, std::move(level), nullptr });
}

void Simulator::PropagateFromNode(Node const& node, EngineLocked)
{
    if (observer != nullptr)
        observer->OnPropagateFromNode(node);
    auto const* nodeIndex = FindNodeIndex(node);
    if (nodeIndex == nullptr || nodeIndex->inputs.empty())
        return;
    PushFrame(CascadeFrame { CascadeFrame::Kind::FromNode, &nodeIndex->inputs, 0, {}, nullptr });
}

void Simulator::PushFrame(CascadeFrame frame)
{
    cascade.push_back(std::move(frame));
    if (!cascadeRunning)
        RunCascade();
}

bool Simulator::CountStep()
{
    return ++cascadeSteps <= cascadeStepLimit;
}

// Runs the frames on top of the stack until it is empty. A frame is the loop of one nested call: its
// cursor says where in its list that loop goes on once the calls that it made have returned. A step
// that makes a call pushes the callee's frame, which runs next, so the order is that of nested calls.
// A frame whose list is done when it makes its last call is dropped before that call, as the call is
// all that is left of it: a chain of gates then runs at a constant depth of the stack.
void Simulator::RunCascade()
{
    cascadeRunning = true;
    cascadeSteps = 0;
    bool cut = false;
    while (!cascade.empty()) {
        auto& frame = cascade.back();
        if (frame.cursor == frame.positions->size()) {
            cascade.pop_back();
            continue;
        }
        auto const position = (*frame.positions)[frame.cursor++];
        bool const last = frame.cursor == frame.positions->size();
        if (frame.kind == CascadeFrame::Kind::SetNet) {
            auto& node = *nodeIndexes[position].node;
            if (node.state == frame.level)
                continue;
            if (!CountStep()) {
                cut = true;
                break;
            }
            if (last) {
                auto const level = std::move(frame.level);
                cascade.pop_back();
                node.SetState(level, EngineLocked {});
            } else {
                // SetState reads the level before it propagates, and so before a new frame can move this one.
                node.SetState(frame.level, EngineLocked {});
            }
        } else if (frame.kind == CascadeFrame::Kind::FromNode) {
            if (!CountStep()) {
                cut = true;
                break;
            }
            if (last)
                cascade.pop_back();
            auto const& record = inputRecords[position];
            ReEvaluate(*record.receiverElement, *record.receiver, EngineLocked {});
        } else {
            // The provider's output is read when its turn comes, as a nested call would read it.
            auto const& provider = *frame.provider;
            if (last)
                cascade.pop_back();
            if (auto const* net = outputRecords[position].node->net)
                SetLevelOfNet(*net, provider.CurrentOutput(EngineLocked {}));
        }
    }
    if (cut) {
        cascade.clear();
        if (observer != nullptr)
            observer->OnCascadeCut();
    }
    cascadeRunning = false;
}

// Inspection -------------------------------------------------------------------------------------------

std::vector<NodeEntry> Simulator::NodeEntries()
{
    std::lock_guard lock(engineMutex);
    return registry->NodeEntries();
}

std::vector<OutputAttachment> Simulator::OutputAttachments()
{
    std::lock_guard lock(engineMutex);
    return outputAttachments;
}

std::vector<InputAttachment> Simulator::InputAttachments()
{
    std::lock_guard lock(engineMutex);
    return inputAttachments;
}

void Simulator::SetPropagationObserver(PropagationObserver* newObserver)
{
    std::lock_guard lock(engineMutex);
    observer = newObserver;
}

} // namespace zintorel::engine

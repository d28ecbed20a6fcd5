#include "engine/Simulator.h"

#include "EngineError.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <string>

namespace zintorel::engine {

// Elements of one kind side by side in blocks that never move, so that the handles stay valid; an element
// is made in place, never removed, and destroyed with the pool.
template<typename Element>
class Simulator::Pool {
public:
    Pool() = default;
    Pool(Pool const&) = delete;
    Pool& operator=(Pool const&) = delete;
    ~Pool()
    {
        for (Number k = 0; k < size; ++k)
            (*this)[k].~Element();
        for (auto* block : blocks)
            std::allocator<Element>().deallocate(block, blockSize);
    }

    template<typename... Arguments>
    Element& Emplace(Arguments&&... arguments)
    {
        if (size % blockSize == 0)
            blocks.push_back(std::allocator<Element>().allocate(blockSize));
        auto* element = new (blocks.back() + size % blockSize) Element(std::forward<Arguments>(arguments)...);
        ++size;
        return *element;
    }

    Element& operator[](Number number) const { return blocks[number / blockSize][number % blockSize]; }
    Number Size() const { return size; }

private:
    static constexpr Number blockSize = 4096;
    std::vector<Element*> blocks;
    Number size { 0 };
};

struct Simulator::Elements {
    Pool<Source> sources;
    Pool<LogicGate> gates;
    Pool<OutputReader> readers;
    Pool<Node> nodes;
};

Simulator::Simulator(CascadeBounds cascadeBounds)
    : SimulatorFront(cascadeBounds)
    , elements(std::make_shared<Elements>())
{
}

Simulator::~Simulator() = default;

std::unique_ptr<Simulator> NewSimulator()
{
    return std::make_unique<Simulator>();
}

std::unique_ptr<Simulator> NewSimulator(CascadeBounds cascadeBounds)
{
    return std::make_unique<Simulator>(cascadeBounds);
}

// Creation ---------------------------------------------------------------------------------------------

std::shared_ptr<Source> Simulator::AddSource()
{
    std::lock_guard lock(engineMutex);
    auto const id = idSequence->Next();
    auto& source = elements->sources.Emplace(id, this);
    source.number = static_cast<Number>(sourceOutputs.size());
    sourceOutputs.emplace_back();
    std::shared_ptr<Source> handle(elements, &source);
    std::lock_guard registryLock(registry->registryMutex);
    registry->sourceEntries.Append(id, handle);
    return handle;
}

std::shared_ptr<Node> Simulator::AddNode()
{
    std::lock_guard lock(engineMutex);
    auto const id = idSequence->Next();
    auto const netId = idSequence->Next();
    auto& node = elements->nodes.Emplace(id, this);
    auto const number = static_cast<Number>(nodeRecords.size());
    node.number = number;
    nodeRecords.push_back(NodeRecord { {}, NumberList { 1, number }, number, none, 0 });
    std::shared_ptr<Node> handle(elements, &node);
    std::lock_guard registryLock(registry->registryMutex);
    registry->nodeEntries.Append(id, handle, netId);
    return handle;
}

std::shared_ptr<OutputReader> Simulator::AddOutputReader()
{
    std::lock_guard lock(engineMutex);
    auto const id = idSequence->Next();
    auto& reader = elements->readers.Emplace(this, id);
    reader.number = static_cast<Number>(readerInputs.size());
    readerInputs.push_back(none);
    std::shared_ptr<OutputReader> handle(elements, &reader);
    std::lock_guard registryLock(registry->registryMutex);
    registry->readerEntries.Append(id, handle);
    return handle;
}

std::uint32_t Simulator::TruthTableOf(GateKind kind)
{
    for (std::uint32_t k = 0; k < truthTables.size(); ++k) {
        if (truthTables[k].evaluate == kind.evaluate && truthTables[k].inputCount == kind.inputCount)
            return k;
    }
    TruthTable table { kind.evaluate, kind.inputCount, {} };
    for (auto const& a : levelNames) {
        for (auto const& b : levelNames) {
            Level const inputs[] { a.level, b.level };
            table.outputs[a.level.Index()][b.level.Index()] = kind.evaluate(std::span<Level const>(inputs, static_cast<std::size_t>(kind.inputCount)));
        }
    }
    truthTables.push_back(table);
    return static_cast<std::uint32_t>(truthTables.size() - 1);
}

std::shared_ptr<LogicGate> Simulator::AddGate(GateKind kind)
{
    auto const id = idSequence->Next();
    auto& gate = elements->gates.Emplace(this, id, kind.inputCount, kind.evaluate);
    gate.number = static_cast<Number>(gateRecords.size());
    gateRecords.push_back(GateRecord { {}, { none, none }, TruthTableOf(kind) });
    std::shared_ptr<LogicGate> handle(elements, &gate);
    std::lock_guard registryLock(registry->registryMutex);
    registry->gateEntries.Append(id, handle);
    return handle;
}

// Finding elements -------------------------------------------------------------------------------------

// One of the engine's own elements: one that it made and keeps in `pool` under the element's number. For a
// node, that is a registered node (every node that the engine makes is registered).
template<typename Element>
bool Simulator::Owns(Element const& element, Pool<Element> const& pool) const
{
    return element.simulator == this && element.number < pool.Size() && &pool[element.number] == &element;
}

// The number by which an input record names the node; a foreign node gets one when `handle` is given.
Simulator::Number Simulator::NodeNumberOf(Node const& node, std::shared_ptr<Node> const* handle)
{
    if (Owns(node, elements->nodes))
        return node.number;
    auto const found = foreignNodeNumbers.find(&node);
    if (found != foreignNodeNumbers.end())
        return found->second | foreignNode;
    if (handle == nullptr)
        return none;
    auto const number = static_cast<Number>(foreignNodes.size());
    foreignNodes.push_back(ForeignNode { *handle, {} });
    foreignNodeNumbers.emplace(&node, number);
    return number | foreignNode;
}

Simulator::Number Simulator::ForeignNumberOf(void const* element, bool create)
{
    auto const found = foreignNumbers.find(element);
    if (found != foreignNumbers.end())
        return found->second;
    if (!create)
        return none;
    auto const number = static_cast<Number>(foreignElements.size());
    foreignElements.emplace_back();
    foreignNumbers.emplace(element, number);
    return number;
}

// Engine-made gates and readers by their number; any other receiver through the foreign table, which
// gets a record when `handle` is given (one record for an element in both roles). None otherwise.
Simulator::Ref Simulator::ReceiverOf(InputReceiver const& receiver, std::shared_ptr<InputReceiver> const* handle)
{
    if (auto const* gate = dynamic_cast<LogicGate const*>(&receiver); gate != nullptr && Owns(*gate, elements->gates))
        return MakeRef(GateRole, gate->number);
    if (auto const* reader = dynamic_cast<OutputReader const*>(&receiver); reader != nullptr && Owns(*reader, elements->readers))
        return MakeRef(OwnRole, reader->number);
    auto const number = ForeignNumberOf(dynamic_cast<void const*>(&receiver), handle != nullptr);
    if (number == none)
        return none;
    if (handle != nullptr && !foreignElements[number].receiver)
        foreignElements[number].receiver = *handle;
    return MakeRef(ForeignRole, number);
}

Simulator::Ref Simulator::ProviderOf(OutputProvider const& provider, std::shared_ptr<OutputProvider> const* handle)
{
    if (auto const* gate = dynamic_cast<LogicGate const*>(&provider); gate != nullptr && Owns(*gate, elements->gates))
        return MakeRef(GateRole, gate->number);
    if (auto const* source = dynamic_cast<Source const*>(&provider); source != nullptr && Owns(*source, elements->sources))
        return MakeRef(OwnRole, source->number);
    auto const number = ForeignNumberOf(dynamic_cast<void const*>(&provider), handle != nullptr);
    if (number == none)
        return none;
    if (handle != nullptr && !foreignElements[number].provider)
        foreignElements[number].provider = *handle;
    return MakeRef(ForeignRole, number);
}

NumberList& Simulator::InputsOfNode(Number node)
{
    if ((node & foreignNode) != 0)
        return foreignNodes[node & ~foreignNode].inputs;
    return nodeRecords[node].inputs;
}

NumberList& Simulator::OutputsOf(Ref provider)
{
    switch (RoleOf(provider)) {
    case GateRole:
        return gateRecords[NumberOf(provider)].outputs;
    case OwnRole:
        return sourceOutputs[NumberOf(provider)];
    default:
        return foreignElements[NumberOf(provider)].outputs;
    }
}

Level Simulator::StateOfInput(Number position) const
{
    auto const node = inputRecords[position].node;
    if ((node & foreignNode) != 0)
        return foreignNodes[node & ~foreignNode].node->state;
    return elements->nodes[node].state;
}

Level Simulator::OutputOf(Ref provider) const
{
    switch (RoleOf(provider)) {
    case GateRole:
        return elements->gates[NumberOf(provider)].outputLevel;
    case OwnRole:
        return elements->sources[NumberOf(provider)].state;
    default:
        return foreignElements[NumberOf(provider)].provider->CurrentOutput(Locked());
    }
}

OutputProvider const& Simulator::ProviderObject(Ref provider) const
{
    switch (RoleOf(provider)) {
    case GateRole:
        return elements->gates[NumberOf(provider)];
    case OwnRole:
        return elements->sources[NumberOf(provider)];
    default:
        return *foreignElements[NumberOf(provider)].provider;
    }
}

InputReceiver& Simulator::ReceiverObject(Ref receiver) const
{
    switch (RoleOf(receiver)) {
    case GateRole:
        return elements->gates[NumberOf(receiver)];
    case OwnRole:
        return elements->readers[NumberOf(receiver)];
    default:
        return *foreignElements[NumberOf(receiver)].receiver;
    }
}

// The map that `ApplyInputs` is given: the level of each of the receiver's attached inputs.
InputLevels Simulator::InputLevelsOf(Ref receiver) const
{
    InputLevels inputs;
    auto const add = [&](Number position) {
        if (position != none)
            inputs.Set(inputRecords[position].inputIndex, StateOfInput(position));
    };
    switch (RoleOf(receiver)) {
    case GateRole: {
        auto const& record = gateRecords[NumberOf(receiver)];
        add(record.inputs[0]);
        add(record.inputs[1]);
        break;
    }
    case OwnRole:
        add(readerInputs[NumberOf(receiver)]);
        break;
    default:
        for (auto const position : lists.Items(foreignElements[NumberOf(receiver)].inputs))
            add(position);
    }
    return inputs;
}

Simulator::Number Simulator::InputPositionOf(Ref receiver, std::int64_t index) const
{
    switch (RoleOf(receiver)) {
    case GateRole:
        return gateRecords[NumberOf(receiver)].inputs[index];
    case OwnRole:
        return readerInputs[NumberOf(receiver)];
    default:
        for (auto const position : lists.Items(foreignElements[NumberOf(receiver)].inputs)) {
            if (inputRecords[position].inputIndex == index)
                return position;
        }
        return none;
    }
}

std::shared_ptr<Node> Simulator::NodeHandle(Number node) const
{
    if ((node & foreignNode) != 0)
        return foreignNodes[node & ~foreignNode].node;
    return std::shared_ptr<Node>(elements, &elements->nodes[node]);
}

std::shared_ptr<InputReceiver> Simulator::ReceiverHandle(Ref receiver) const
{
    switch (RoleOf(receiver)) {
    case GateRole:
        return std::shared_ptr<LogicGate>(elements, &elements->gates[NumberOf(receiver)]);
    case OwnRole:
        return std::shared_ptr<OutputReader>(elements, &elements->readers[NumberOf(receiver)]);
    default:
        return foreignElements[NumberOf(receiver)].receiver;
    }
}

std::shared_ptr<OutputProvider> Simulator::ProviderHandle(Ref provider) const
{
    switch (RoleOf(provider)) {
    case GateRole:
        return std::shared_ptr<LogicGate>(elements, &elements->gates[NumberOf(provider)]);
    case OwnRole:
        return std::shared_ptr<Source>(elements, &elements->sources[NumberOf(provider)]);
    default:
        return foreignElements[NumberOf(provider)].provider;
    }
}

// Removal: the list's last record moves into the freed place, and the indexes of both ends follow.
void Simulator::RemoveInputAttachment(Number position)
{
    auto const last = static_cast<Number>(inputRecords.size() - 1);
    auto const removed = inputRecords[position];
    lists.EraseSorted(InputsOfNode(removed.node), position);
    auto const index = static_cast<std::size_t>(removed.inputIndex);
    switch (RoleOf(removed.receiver)) {
    case GateRole:
        gateRecords[NumberOf(removed.receiver)].inputs[index] = none;
        break;
    case OwnRole:
        readerInputs[NumberOf(removed.receiver)] = none;
        break;
    default:
        lists.EraseSorted(foreignElements[NumberOf(removed.receiver)].inputs, position);
    }
    if (position != last) {
        auto const moved = inputRecords[last];
        lists.MoveLastTo(InputsOfNode(moved.node), last, position);
        switch (RoleOf(moved.receiver)) {
        case GateRole:
            gateRecords[NumberOf(moved.receiver)].inputs[static_cast<std::size_t>(moved.inputIndex)] = position;
            break;
        case OwnRole:
            readerInputs[NumberOf(moved.receiver)] = position;
            break;
        default:
            lists.MoveLastTo(foreignElements[NumberOf(moved.receiver)].inputs, last, position);
        }
        inputRecords[position] = moved;
    }
    inputRecords.pop_back();
}

void Simulator::RemoveOutputAttachment(Number position)
{
    auto const last = static_cast<Number>(outputRecords.size() - 1);
    auto const removed = outputRecords[position];
    nodeRecords[removed.node].output = none;
    nodeRecords[nodeRecords[removed.node].net].drivenCount -= 1;
    lists.EraseSorted(OutputsOf(removed.provider), position);
    if (position != last) {
        auto const moved = outputRecords[last];
        nodeRecords[moved.node].output = position;
        lists.MoveLastTo(OutputsOf(moved.provider), last, position);
        outputRecords[position] = moved;
    }
    outputRecords.pop_back();
}

// Nets -------------------------------------------------------------------------------------------------

Status Simulator::LinkNodes(std::shared_ptr<Node> const& a, std::shared_ptr<Node> const& b)
{
    std::lock_guard lock(engineMutex);
    std::lock_guard registryLock(registry->registryMutex);

    if (!a || !b || !Owns(*a, elements->nodes) || !Owns(*b, elements->nodes))
        return LinkNodeNotRegisteredError();

    auto const netA = nodeRecords[a->number].net;
    auto const netB = nodeRecords[b->number].net;
    bool const drivenA = nodeRecords[netA].drivenCount > 0;
    bool const drivenB = netB != netA && nodeRecords[netB].drivenCount > 0;
    if (drivenA && drivenB)
        return NetsBothDrivenError();

    // The driver is the first output attachment of the last member, in registry order, that has one.
    Ref driver = none;
    if (drivenA || drivenB) {
        auto const members = lists.Items(nodeRecords[drivenA ? netA : netB].members);
        for (auto member = members.rbegin(); member != members.rend(); ++member) {
            auto const output = nodeRecords[*member].output;
            if (output != none) {
                driver = outputRecords[output].provider;
                break;
            }
        }
    }

    // The driven net's id survives; when neither is driven, a's.
    if (netA != netB) {
        auto const from = drivenB ? netA : netB;
        auto const to = drivenB ? netB : netA;
        auto& entries = registry->nodeEntries.entries;
        auto const netId = entries[to].netId;
        for (auto const member : lists.Items(nodeRecords[from].members)) {
            entries[member].netId = netId;
            nodeRecords[member].net = to;
        }
        lists.Merge(nodeRecords[to].members, nodeRecords[from].members);
        nodeRecords[to].drivenCount += nodeRecords[from].drivenCount;
        nodeRecords[from].drivenCount = 0;
    }

    if (driver != none)
        PropagateFrom(driver);
    return {};
}

// Attachments ------------------------------------------------------------------------------------------

Status Simulator::AttachNodeToInput(std::shared_ptr<Node> const& node, std::shared_ptr<InputReceiver> const& receiver, std::int64_t index)
{
    std::lock_guard lock(engineMutex);
    std::lock_guard attachLock(attachMutex);

    if (index < 0 || index >= receiver->InputCount())
        return InputOutOfRangeError(index);
    if (auto const known = ReceiverOf(*receiver, nullptr); known != none && InputPositionOf(known, index) != none)
        return InputTakenError(index);

    auto const ref = ReceiverOf(*receiver, &receiver);
    auto const nodeNumber = NodeNumberOf(*node, &node);
    auto const position = static_cast<Number>(inputRecords.size());
    inputRecords.push_back(InputRecord { nodeNumber, ref, index });
    lists.InsertSorted(InputsOfNode(nodeNumber), position);
    switch (RoleOf(ref)) {
    case GateRole:
        gateRecords[NumberOf(ref)].inputs[index] = position;
        break;
    case OwnRole:
        readerInputs[NumberOf(ref)] = position;
        break;
    default:
        lists.InsertSorted(foreignElements[NumberOf(ref)].inputs, position);
    }

    Evaluate(ref);
    return {};
}

Status Simulator::AttachNodeToOutput(std::shared_ptr<Node> const& node, std::shared_ptr<OutputProvider> const& provider)
{
    std::lock_guard lock(engineMutex);
    std::lock_guard attachLock(attachMutex);

    if (!node || !Owns(*node, elements->nodes))
        return OutputNodeNotRegisteredError();
    auto const number = node->number;
    auto const net = nodeRecords[number].net;
    if (nodeRecords[net].drivenCount > 0)
        return NetAlreadyDrivenError();

    auto const ref = ProviderOf(*provider, &provider);
    auto const position = static_cast<Number>(outputRecords.size());
    outputRecords.push_back(OutputRecord { number, ref });
    nodeRecords[number].output = position;
    nodeRecords[net].drivenCount += 1;
    lists.InsertSorted(OutputsOf(ref), position);

    SetLevelOfNet(net, OutputOf(ref));
    return {};
}

Status Simulator::UnattachInputFromNode(std::shared_ptr<InputReceiver> const& receiver, std::int64_t index)
{
    std::lock_guard lock(engineMutex);

    if (index < 0 || index >= receiver->InputCount())
        return InputOutOfRangeError(index);
    auto const ref = ReceiverOf(*receiver, nullptr);
    auto const position = ref == none ? none : InputPositionOf(ref, index);
    if (position == none)
        return InputNotAttachedError(index);
    RemoveInputAttachment(position);
    Evaluate(ref);
    return {};
}

Status Simulator::UnattachOutputFromNode(std::shared_ptr<OutputProvider> const& provider)
{
    std::lock_guard lock(engineMutex);

    auto const ref = ProviderOf(*provider, nullptr);
    if (ref == none || OutputsOf(ref).count == 0)
        return OutputNotAttachedError();
    DetachOutputAt(lists.Front(OutputsOf(ref)));
    return {};
}

Status Simulator::UnattachOutputFromNode(std::shared_ptr<OutputProvider> const& provider, std::shared_ptr<Node> const& node)
{
    std::lock_guard lock(engineMutex);

    auto const ref = ProviderOf(*provider, nullptr);
    if (ref != none && node && Owns(*node, elements->nodes)) {
        for (auto const position : lists.Items(OutputsOf(ref))) {
            if (outputRecords[position].node == node->number) {
                DetachOutputAt(position);
                return {};
            }
        }
    }
    return OutputNotAttachedToNodeError();
}

// Removes the output attachment and resets its node, which propagates when the node was not unknown.
void Simulator::DetachOutputAt(Number position)
{
    auto& node = elements->nodes[outputRecords[position].node];
    RemoveOutputAttachment(position);
    node.SetState(LevelUnknown, Locked());
}

// Propagation ------------------------------------------------------------------------------------------

void Simulator::PropagateFromSource(OutputProvider const& provider, EngineLocked)
{
    auto const ref = ProviderOf(provider, nullptr);
    if (ref == none) {
        if (observer != nullptr)
            observer->OnPropagateFromSource(provider);
        return;
    }
    PropagateFrom(ref);
}

void Simulator::PropagateFromSource(Source const& source, EngineLocked locked)
{
    if (Owns(source, elements->sources)) {
        PropagateFrom(MakeRef(OwnRole, source.number));
        return;
    }
    PropagateFromSource(static_cast<OutputProvider const&>(source), locked);
}

void Simulator::PropagateFromSource(LogicGate const& gate, EngineLocked locked)
{
    if (Owns(gate, elements->gates)) {
        PropagateFrom(MakeRef(GateRole, gate.number));
        return;
    }
    PropagateFromSource(static_cast<OutputProvider const&>(gate), locked);
}

// Every output attachment of the provider in list order: one at once, several through a frame that sets
// one net after the other.
void Simulator::PropagateFrom(Ref provider)
{
    if (observer != nullptr)
        observer->OnPropagateFromSource(ProviderObject(provider));
    auto const& outputs = OutputsOf(provider);
    if (outputs.count == 0)
        return;
    if (outputs.count == 1) {
        SetLevelOfNet(nodeRecords[outputRecords[outputs.data].node].net, OutputOf(provider));
        return;
    }
    auto const items = lists.Items(outputs);
    PushFrame(CascadeFrame { items.data(), static_cast<Number>(items.size()), provider, currentNesting, CascadeFrame::Kind::FromProvider, {} });
}

void Simulator::SetLevelOfNet(Number founder, Level level)
{
    if (observer != nullptr)
        observer->OnSetNetLevel(registry->nodeEntries.entries[founder].netId, level);
    auto const members = lists.Items(nodeRecords[founder].members);
    PushFrame(CascadeFrame { members.data(), static_cast<Number>(members.size()), 0, currentNesting, CascadeFrame::Kind::SetNet, level });
}

void Simulator::PropagateFromNode(Node const& node, EngineLocked)
{
    if (observer != nullptr)
        observer->OnPropagateFromNode(node);
    auto const number = NodeNumberOf(node, nullptr);
    if (number == none)
        return;
    auto const items = lists.Items(InputsOfNode(number));
    if (!items.empty())
        PushFrame(CascadeFrame { items.data(), static_cast<Number>(items.size()), 0, currentNesting + 1, CascadeFrame::Kind::FromNode, {} });
}

// A receiver's evaluation over its attached inputs: the engine's own gates and readers read their inputs
// in place; a foreign receiver gets the map.
void Simulator::Evaluate(Ref receiver)
{
    auto const number = NumberOf(receiver);
    if (RoleOf(receiver) == ForeignRole) {
        auto const inputs = InputLevelsOf(receiver);
        if (observer != nullptr)
            observer->OnApplyInputs(ReceiverObject(receiver), inputs);
        foreignElements[number].receiver->ApplyInputs(inputs, Locked());
        return;
    }
    if (observer != nullptr)
        observer->OnApplyInputs(ReceiverObject(receiver), InputLevelsOf(receiver));
    if (RoleOf(receiver) == GateRole) {
        elements->gates[number].outputLevel = EvaluateGate(gateRecords[number]);
        PropagateFrom(receiver);
    } else {
        auto const position = readerInputs[number];
        elements->readers[number].state = position == none ? LevelUnknown : StateOfInput(position);
    }
}

// The gate's output over its attached inputs, from its truth table; an input without attachment reads
// `LevelUnknown`. A one-input gate never has input 1 attached (attaching refuses it), and its table does
// not read input 1.
Level Simulator::EvaluateGate(GateRecord const& record) const
{
    auto const a = record.inputs[0] == none ? LevelUnknown : StateOfInput(record.inputs[0]);
    auto const b = record.inputs[1] == none ? LevelUnknown : StateOfInput(record.inputs[1]);
    return truthTables[record.table].outputs[a.Index()][b.Index()];
}

void Simulator::PushFrame(CascadeFrame const& frame)
{
    cascade.push_back(frame);
    if (!cascadeRunning)
        RunCascade();
}

// The steps of `RunCascade`, one for each kind of frame, on the frame's next item `number` (`last` when
// it was the frame's last one; the frame's fields come as values, as a step may drop the frame). A step
// that meets a bound marks the run cut and answers false.

// A member of the net: a step when its state changes, which then propagates from the node.
inline bool Simulator::SetNetStep(CascadeRun& run, Number number, bool last, std::uint32_t nesting, Level level)
{
    auto& node = run.nodes[number];
    if (node.state == level)
        return true;
    if (++run.steps > run.stepLimit || nesting >= run.nestingLimit) {
        run.cut = true;
        return false;
    }
    run.deepest = std::max(run.deepest, nesting + 1);
    if (last)
        cascade.pop_back();
    // The node's own change: `SetState` and the propagation from the node.
    node.state = level;
    if (observer != nullptr)
        observer->OnPropagateFromNode(node);
    auto const& inputs = nodeRecords[number].inputs;
    if (inputs.count != 0) {
        auto const items = lists.Items(inputs);
        PushInCascade(run, CascadeFrame { items.data(), static_cast<Number>(items.size()), 0, nesting + 1, CascadeFrame::Kind::FromNode, {} });
    }
    return true;
}

// An input attachment of the node: its receiver evaluated, always a step.
inline bool Simulator::FromNodeStep(CascadeRun& run, Number number, bool last, std::uint32_t nesting)
{
    if (++run.steps > run.stepLimit) {
        run.cut = true;
        return false;
    }
    if (last)
        cascade.pop_back();
    auto const receiver = inputRecords[number].receiver;
    if (RoleOf(receiver) != GateRole || observer != nullptr) {
        currentNesting = nesting;
        Evaluate(receiver);
        run.frames = std::max(run.frames, cascade.size());
        return true;
    }
    EvaluateOwnGate(run, receiver, nesting);
    return true;
}

// A gate of the engine's own, unobserved: evaluated, and its output on to its nets, in place.
inline void Simulator::EvaluateOwnGate(CascadeRun& run, Ref receiver, std::uint32_t nesting)
{
    auto& gate = elements->gates[receiver];
    auto const& record = gateRecords[receiver];
    auto const output = EvaluateGate(record);
    gate.outputLevel = output;
    if (record.outputs.count == 1) {
        auto const& members = nodeRecords[nodeRecords[outputRecords[record.outputs.data].node].net].members;
        auto const items = lists.Items(members);
        PushInCascade(run, CascadeFrame { items.data(), static_cast<Number>(items.size()), 0, nesting, CascadeFrame::Kind::SetNet, output });
    } else if (record.outputs.count > 1) {
        auto const items = lists.Items(record.outputs);
        PushInCascade(
            run, CascadeFrame { items.data(), static_cast<Number>(items.size()), receiver, nesting, CascadeFrame::Kind::FromProvider, {} });
    }
}

// An output attachment of the provider: the net of its node set to the provider's output as it stands.
inline void Simulator::FromProviderStep(CascadeRun& run, Number number, bool last, std::uint32_t nesting, Ref provider)
{
    if (last)
        cascade.pop_back();
    currentNesting = nesting;
    SetLevelOfNet(nodeRecords[outputRecords[number].node].net, OutputOf(provider));
    run.frames = std::max(run.frames, cascade.size());
}

inline void Simulator::PushInCascade(CascadeRun& run, CascadeFrame const& frame)
{
    cascade.push_back(frame);
    run.frames = std::max(run.frames, cascade.size());
}

// The stack emptied (or given back when it grew), the report of the run, and the observer told of a cut.
inline void Simulator::EndCascade(CascadeRun const& run)
{
    currentNesting = 0;
    cascade.clear();
    if (cascade.capacity() > keptCascadeFrames)
        std::vector<CascadeFrame>().swap(cascade);
    lastCascade = CascadeReport { run.stepLimit, run.nestingLimit, run.steps, run.deepest, run.cut, run.frames, cascade.capacity() };
    if (run.cut && observer != nullptr)
        observer->OnCascadeCut();
    cascadeRunning = false;
}

// Runs the frames on top of the stack until it is empty. A frame is the loop of one nested call: the
// numbers that it has not reached yet say where that loop goes on once the calls that it made have
// returned. A step that makes a call pushes the callee's frame, which runs next, so the order is that of
// nested calls. A frame whose list is done when it makes its last call is dropped before that call, as
// the call is all that is left of it: a chain of gates then runs at a constant depth of the stack. A
// frame with items left stays below the calls that its earlier items made, so the stack holds one frame
// for each level of nesting whose node feeds more inputs after the one being followed (a loop's node that
// feeds a lamp after the loop's gate, say), and one for each net that follows the changing node.
void Simulator::RunCascade()
{
    cascadeRunning = true;
    auto const size = static_cast<std::int64_t>(nodeRecords.size() + inputRecords.size() + outputRecords.size());
    CascadeRun run { elements->nodes, cascadeBounds.StepLimit(size), cascadeBounds.NestingLimit(size), 0, 0, cascade.size(), false };
    while (!cascade.empty()) {
        auto& frame = cascade.back();
        if (frame.count == 0) {
            cascade.pop_back();
            continue;
        }
        auto const number = *frame.items++;
        bool const last = --frame.count == 0;
        if (frame.kind == CascadeFrame::Kind::SetNet) {
            if (!SetNetStep(run, number, last, frame.nesting, frame.level))
                break;
        } else if (frame.kind == CascadeFrame::Kind::FromNode) {
            if (!FromNodeStep(run, number, last, frame.nesting))
                break;
        } else {
            FromProviderStep(run, number, last, frame.nesting, frame.provider);
        }
    }
    EndCascade(run);
}

// Inspection -------------------------------------------------------------------------------------------

std::vector<OutputAttachment> Simulator::OutputAttachments()
{
    std::lock_guard lock(engineMutex);
    std::vector<OutputAttachment> attachments;
    attachments.reserve(outputRecords.size());
    for (auto const& record : outputRecords)
        attachments.push_back(OutputAttachment { NodeHandle(record.node), ProviderHandle(record.provider) });
    return attachments;
}

std::vector<InputAttachment> Simulator::InputAttachments()
{
    std::lock_guard lock(engineMutex);
    std::vector<InputAttachment> attachments;
    attachments.reserve(inputRecords.size());
    for (auto const& record : inputRecords)
        attachments.push_back(InputAttachment { NodeHandle(record.node), ReceiverHandle(record.receiver), record.inputIndex });
    return attachments;
}

} // namespace zintorel::engine

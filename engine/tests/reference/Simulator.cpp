/*
 * Builds a circuit, wires it and carries level changes through it. Nodes whose registry entries
 * share a `netId` form one net, and two attachment lists tie nodes to the inputs that they feed
 * and the outputs that drive them. Wiring calls edit these under the engine lock, then re-evaluate
 * a receiver or push a frame on `cascade`. The first push starts `RunCascade`, which goes from net
 * to node to receiver to output until nothing is left or a bound cuts it. Elements call back into
 * the propagate methods, which during a run only push.
 */
#include "reference/Simulator.h"

#include "EngineError.h"

#include <engine/GateKinds.h>

#include <algorithm>
#include <string>

namespace zintorel::engine::reference {

namespace {

// Removes in constant time at the cost of order: taking position 1 out of A, B, C, D leaves A, D,
// C. Later first-match searches therefore see the new order.
template<typename List>
void RemoveSwappingLast(List& list, std::size_t position)
{
    // The last entry needs no move; it would be moved onto itself.
    if (position + 1 != list.size())
        list[position] = std::move(list.back());
    list.pop_back();
}

} // namespace

Simulator::Simulator(engine::CascadeBounds cascadeBounds)
    : SimulatorFront(cascadeBounds)
{
}

Simulator::~Simulator() = default;

std::unique_ptr<Simulator> NewSimulator()
{
    return std::make_unique<Simulator>();
}

std::unique_ptr<Simulator> NewSimulator(engine::CascadeBounds cascadeBounds)
{
    return std::make_unique<Simulator>(cascadeBounds);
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
    // The net's id comes from the same sequence as element ids. A new node starts alone in its net
    // until `LinkNodes` merges it with another.
    auto const netId = idSequence->Next();
    // The node keeps a plain pointer to this simulator and locks through it on each outside read,
    // so a handle must not be used after the simulator is gone.
    auto node = std::make_shared<Node>(id, this);
    (void)registry->RegisterNode(id, node, netId);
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

std::shared_ptr<LogicGate> Simulator::AddGate(GateKind kind)
{
    auto const id = idSequence->Next();
    auto gate = std::make_shared<LogicGate>(this, id, kind.inputCount, kind.evaluate);
    (void)registry->RegisterLogicGate(id, gate);
    return gate;
}

// The plain lists, walked from the start; the first match wins -----------------------------------------

NodeEntry const* Simulator::FindNodeEntry(Node const& node) const
{
    // Matches the object's address and not its id, so a node of another simulator with an equal id
    // is not found. The returned pointer goes stale when `nodeEntries` grows.
    for (auto const& entry : registry->nodeEntries) {
        if (entry.element.get() == &node)
            return &entry;
    }
    return nullptr;
}

OutputAttachment const* Simulator::FirstOutputAttachmentOf(Node const& node) const
{
    for (auto const& attachment : outputAttachments) {
        if (attachment.attachedNode.get() == &node)
            return &attachment;
    }
    return nullptr;
}

bool Simulator::NetIsDriven(std::int64_t netId) const
{
    // A net has no record of its driver. It counts as driven when one of its nodes has an output
    // attachment, so the answer follows from the two lists alone.
    for (auto const& entry : registry->nodeEntries) {
        if (entry.netId == netId && FirstOutputAttachmentOf(*entry.element) != nullptr)
            return true;
    }
    return false;
}

InputLevels Simulator::InputLevelsOf(InputReceiver const& receiver) const
{
    InputLevels inputs;
    // `AttachNodeToInput` refuses a taken index, so no two attachments of a receiver set the same
    // input. A gate with only input 1 attached gets one entry, for index 1.
    for (auto const& attachment : inputAttachments) {
        if (attachment.receiver.get() == &receiver)
            inputs.Set(attachment.inputIndex, attachment.attachedNode->ReadState(Locked()));
    }
    return inputs;
}

void Simulator::ReEvaluate(InputReceiver& receiver, EngineLocked locked)
{
    // The inputs are collected afresh from the nodes each time, so the receiver sees levels as
    // they stand now, and the observer sees the same set just before it is applied.
    auto const inputs = InputLevelsOf(receiver);
    if (observer != nullptr)
        observer->OnApplyInputs(receiver, inputs);
    receiver.ApplyInputs(inputs, locked);
}

// Nets -------------------------------------------------------------------------------------------------

Status Simulator::LinkNodes(std::shared_ptr<Node> const& a, std::shared_ptr<Node> const& b)
{
    std::lock_guard lock(engineMutex);
    std::lock_guard registryLock(registry->registryMutex);

    auto& entries = registry->nodeEntries;
    // A null node takes the same error path as one that is not registered.
    NodeEntry const* entryA = a ? FindNodeEntry(*a) : nullptr;
    NodeEntry const* entryB = b ? FindNodeEntry(*b) : nullptr;
    if (entryA == nullptr || entryB == nullptr)
        return LinkNodeNotRegisteredError();

    auto const netA = entryA->netId;
    auto const netB = entryB->netId;
    bool drivenA = false;
    bool drivenB = false;
    std::shared_ptr<OutputProvider> driver;
    // Looks for a driver in both nets before anything is changed, so a refusal leaves every
    // `netId` as it was. When both nodes are already in one net, only the first branch matches and
    // `drivenB` stays false, so this is not taken for a conflict.
    for (auto const& entry : entries) {
        if (entry.netId == netA) {
            if (auto const* attachment = FirstOutputAttachmentOf(*entry.element)) {
                driver = attachment->provider;
                drivenA = true;
            }
        } else if (entry.netId == netB) {
            if (auto const* attachment = FirstOutputAttachmentOf(*entry.element)) {
                driver = attachment->provider;
                drivenB = true;
            }
        }
        if (drivenA && drivenB)
            return NetsBothDrivenError();
    }

    // The driven net keeps its id. With net 1 undriven and net 3 driven, linking them turns each 1
    // into 3; if neither is driven, the net of `b` takes the id of `a`'s.
    auto const from = drivenB ? netA : netB;
    auto const to = drivenB ? netB : netA;
    for (auto& entry : entries) {
        if (entry.netId == from)
            entry.netId = to;
    }

    // Runs after the merge so that the joined nodes are reached under the new id. Other nets of
    // the same driver are visited too, but nodes already at its level take no step. Without a
    // driver, no level changes.
    if (drivenA || drivenB)
        PropagateFromSource(*driver, Locked());
    return {};
}

// Attachments ------------------------------------------------------------------------------------------

Status Simulator::AttachNodeToInput(std::shared_ptr<Node> const& node, std::shared_ptr<InputReceiver> const& receiver, std::int64_t index)
{
    std::lock_guard lock(engineMutex);
    std::lock_guard attachLock(attachMutex);

    // Valid indexes run from 0 to the input count less one: a gate with two inputs takes 0 and 1
    // and refuses 2 and -1.
    if (index < 0 || index >= receiver->InputCount())
        return InputOutOfRangeError(index);
    for (auto const& attachment : inputAttachments) {
        if (attachment.receiver.get() == receiver.get() && attachment.inputIndex == index)
            return InputTakenError(index);
    }
    // Added before the evaluation, which reads this list and would otherwise miss the new input.
    inputAttachments.push_back(InputAttachment { node, receiver, index });
    ReEvaluate(*receiver, Locked());
    return {};
}

Status Simulator::AttachNodeToOutput(std::shared_ptr<Node> const& node, std::shared_ptr<OutputProvider> const& provider)
{
    std::lock_guard lock(engineMutex);
    std::lock_guard attachLock(attachMutex);

    auto const* entry = node ? FindNodeEntry(*node) : nullptr;
    if (entry == nullptr)
        return OutputNodeNotRegisteredError();
    auto const net = entry->netId;
    // Must be tested before the attachment is added, since the new entry would itself make the net
    // count as driven. This keeps a net to one driver at most.
    if (NetIsDriven(net))
        return NetAlreadyDrivenError();

    outputAttachments.push_back(OutputAttachment { node, provider });
    auto const level = provider->CurrentOutput(Locked());
    // Sets only the net just attached; other nets of this provider are not visited.
    SetNetLevel(net, level, Locked());
    return {};
}

Status Simulator::UnattachInputFromNode(std::shared_ptr<InputReceiver> const& receiver, std::int64_t index)
{
    std::lock_guard lock(engineMutex);

    if (index < 0 || index >= receiver->InputCount())
        return InputOutOfRangeError(index);
    for (std::size_t i = 0; i < inputAttachments.size(); ++i) {
        auto const& attachment = inputAttachments[i];
        if (attachment.receiver.get() == receiver.get() && attachment.inputIndex == index) {
            // Removed first, so that the evaluation no longer finds the input and it reads
            // `LevelUnknown`. The removal also ends the use of `attachment`, whose slot may now be
            // gone or hold another entry.
            RemoveSwappingLast(inputAttachments, i);
            ReEvaluate(*receiver, Locked());
            return {};
        }
    }
    return InputNotAttachedError(index);
}

Status Simulator::UnattachOutputFromNode(std::shared_ptr<OutputProvider> const& provider)
{
    std::lock_guard lock(engineMutex);

    // A provider can drive several nodes; this form detaches just the first one in the list. The
    // overload with a node picks a particular one.
    for (std::size_t i = 0; i < outputAttachments.size(); ++i) {
        if (outputAttachments[i].provider.get() == provider.get()) {
            DetachOutputAt(i);
            return {};
        }
    }
    return OutputNotAttachedError();
}

Status Simulator::UnattachOutputFromNode(std::shared_ptr<OutputProvider> const& provider, std::shared_ptr<Node> const& node)
{
    std::lock_guard lock(engineMutex);

    for (std::size_t i = 0; i < outputAttachments.size(); ++i) {
        if (outputAttachments[i].provider.get() == provider.get() && outputAttachments[i].attachedNode.get() == node.get()) {
            DetachOutputAt(i);
            return {};
        }
    }
    return OutputNotAttachedToNodeError();
}

void Simulator::DetachOutputAt(std::size_t position)
{
    // Copied out because the removal overwrites or drops the slot, and the node is still needed
    // afterwards.
    auto node = outputAttachments[position].attachedNode;
    RemoveSwappingLast(outputAttachments, position);
    node->SetState(LevelUnknown, Locked());
}

// Propagation ------------------------------------------------------------------------------------------

void Simulator::PropagateFromSource(OutputProvider const& provider, EngineLocked)
{
    if (observer != nullptr)
        observer->OnPropagateFromSource(provider);
    Push(CascadeFrame { CascadeFrame::Kind::FromProvider, 0, {}, nullptr, &provider, 0, currentNesting });
}

void Simulator::PropagateFromSource(Source const& source, EngineLocked locked)
{
    // The cast picks the overload for the base class; without it the call would come back to this
    // same method.
    PropagateFromSource(static_cast<OutputProvider const&>(source), locked);
}

void Simulator::PropagateFromSource(LogicGate const& gate, EngineLocked locked)
{
    PropagateFromSource(static_cast<OutputProvider const&>(gate), locked);
}

void Simulator::SetNetLevel(std::int64_t netId, Level const& level, EngineLocked)
{
    if (observer != nullptr)
        observer->OnSetNetLevel(netId, level);
    Push(CascadeFrame { CascadeFrame::Kind::SetNet, netId, level, nullptr, nullptr, 0, currentNesting });
}

void Simulator::PropagateFromNode(Node const& node, EngineLocked)
{
    if (observer != nullptr)
        observer->OnPropagateFromNode(node);
    // One level deeper than the current frame, because a node change has just happened. From
    // outside a run, `currentNesting` is 0 and the frame gets 1.
    Push(CascadeFrame { CascadeFrame::Kind::FromNode, 0, {}, &node, nullptr, 0, currentNesting + 1 });
}

void Simulator::Push(CascadeFrame frame)
{
    // Only the outermost push starts the loop. Pushes made by a step just add a frame for that
    // loop to pick up, so a long chain of gates grows this vector and not the call stack.
    cascade.push_back(frame);
    lastCascade.frames = std::max(lastCascade.frames, cascade.size());
    if (!cascadeRunning)
        RunCascade();
}

// The steps of `RunCascade`, one for each kind of frame: each moves the frame's cursor past its next
// match and runs it, or drops the frame when there is none. A step that meets a bound marks the run cut.

// The next node of the frame's net: a step when its state changes, which then propagates from the node.
inline void Simulator::SetNetStep(CascadeFrame& frame, CascadeRun& run)
{
    auto const& entries = registry->nodeEntries;
    while (frame.cursor < entries.size() && entries[frame.cursor].netId != frame.netId)
        ++frame.cursor;
    if (frame.cursor == entries.size()) {
        // Dropping the frame ends the life of `frame`, so the step returns at once.
        cascade.pop_back();
        return;
    }
    auto& node = *entries[frame.cursor].element;
    // Advanced before the node is set: that pushes a frame, which can move the vector's storage
    // and leave `frame` dangling.
    ++frame.cursor;
    if (node.ReadState(Locked()) == frame.level)
        return;
    // With a nesting limit of 2, frames of nesting 0 and 1 may still change nodes and one of
    // nesting 2 cuts the run. The step is counted before the test, so a run cut by the step limit
    // reports one step more than the limit.
    if (++run.steps > run.stepLimit || frame.nesting >= run.nestingLimit) {
        run.cut = true;
        return;
    }
    run.deepest = std::max(run.deepest, frame.nesting + 1);
    // Copied because `SetState` takes a reference and its push can move the frame that holds the
    // level.
    auto const level = frame.level;
    node.SetState(level, Locked());
}

// Each output attachment of the provider in turn: the net of its node, if the node has an entry, set to
// the provider's output as it stands when that attachment's turn comes.
inline void Simulator::FromProviderStep(CascadeFrame& frame)
{
    while (frame.cursor < outputAttachments.size() && outputAttachments[frame.cursor].provider.get() != frame.provider)
        ++frame.cursor;
    if (frame.cursor == outputAttachments.size()) {
        cascade.pop_back();
        return;
    }
    auto const& attachment = outputAttachments[frame.cursor];
    ++frame.cursor;
    // Taken out of the frame before the push that may move it.
    auto const* provider = frame.provider;
    if (auto const* entry = FindNodeEntry(*attachment.attachedNode))
        SetNetLevel(entry->netId, provider->CurrentOutput(Locked()), Locked());
}

// The next input attachment of the node: its receiver evaluated, always a step.
inline void Simulator::FromNodeStep(CascadeFrame& frame, CascadeRun& run)
{
    while (frame.cursor < inputAttachments.size() && inputAttachments[frame.cursor].attachedNode.get() != frame.node)
        ++frame.cursor;
    if (frame.cursor == inputAttachments.size()) {
        cascade.pop_back();
        return;
    }
    auto& receiver = *inputAttachments[frame.cursor].receiver;
    ++frame.cursor;
    // Counts against the same limit as node changes, so a ring of gates that keeps flipping is
    // ended by either kind of step.
    if (++run.steps > run.stepLimit) {
        run.cut = true;
        return;
    }
    ReEvaluate(receiver, Locked());
}

// Runs the frames on top of the stack until it is empty. A frame is the loop of one nested call: its
// cursor says where in its list that loop goes on once the calls that it made have returned. A step
// that makes a call pushes the callee's frame, which runs next, so the order is that of nested calls.
// Before each step, `currentNesting` takes the frame's nesting, so that the frame that the step pushes
// runs inside the same node changes (and a node's propagation inside one more).
void Simulator::RunCascade()
{
    cascadeRunning = true;
    // Both bounds are worked out once from the circuit's size: 5 nodes, 4 input and 3 output
    // attachments give 12.
    auto const size = static_cast<std::int64_t>(registry->nodeEntries.size() + inputAttachments.size() + outputAttachments.size());
    CascadeRun run { cascadeBounds.StepLimit(size), cascadeBounds.NestingLimit(size) };
    // Replaces the peak of the previous run, which `Push` may have carried over.
    lastCascade.frames = cascade.size();
    while (!cascade.empty() && !run.cut) {
        auto& frame = cascade.back();
        currentNesting = frame.nesting;
        if (frame.kind == CascadeFrame::Kind::SetNet)
            SetNetStep(frame, run);
        else if (frame.kind == CascadeFrame::Kind::FromProvider)
            FromProviderStep(frame);
        else
            FromNodeStep(frame, run);
    }
    // The next push from outside must start at nesting 0 again.
    currentNesting = 0;
    // The swap frees the stack's memory, which clearing would keep. After a cut it also discards
    // the pending frames; levels already set stay as they are.
    std::vector<CascadeFrame>().swap(cascade);
    lastCascade.stepLimit = run.stepLimit;
    lastCascade.nestingLimit = run.nestingLimit;
    lastCascade.steps = run.steps;
    lastCascade.nesting = run.deepest;
    lastCascade.cut = run.cut;
    lastCascade.capacity = cascade.capacity();
    if (run.cut && observer != nullptr)
        observer->OnCascadeCut();
    cascadeRunning = false;
}

// Inspection -------------------------------------------------------------------------------------------

std::vector<OutputAttachment> Simulator::OutputAttachments()
{
    std::lock_guard lock(engineMutex);
    // A copy, so the caller can walk it without the lock; its shared pointers keep the elements
    // alive. Order is that of attaching only until a removal moves the last entry.
    return outputAttachments;
}

std::vector<InputAttachment> Simulator::InputAttachments()
{
    std::lock_guard lock(engineMutex);
    return inputAttachments;
}

} // namespace zintorel::engine::reference

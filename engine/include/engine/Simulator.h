#pragma once

#include "engine/ElementRegistry.h"
#include "engine/EngineLocked.h"
#include "engine/GateKinds.h"
#include "engine/IdSequence.h"
#include "engine/InputAttachment.h"
#include "engine/InputReceiver.h"
#include "engine/Level.h"
#include "engine/LogicGate.h"
#include "engine/Node.h"
#include "engine/NodeEntry.h"
#include "engine/OutputAttachment.h"
#include "engine/OutputProvider.h"
#include "engine/OutputReader.h"
#include "engine/PositionList.h"
#include "engine/PropagationObserver.h"
#include "engine/Source.h"

#include <zintorel/Result.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace zintorel::engine {

// The circuit engine: hands out ids, creates and registers elements, finds them by id, merges nets,
// keeps the attachments and propagates levels synchronously, depth first.
//
// Every public operation without an `EngineLocked` argument is an entry operation: it takes
// `engineMutex` at its start and holds it to its end, all the propagation that it causes included. The
// operations that take `EngineLocked` are the engine's inner calls, made under that lock. Inside it the
// engine takes only its finer locks (`sequenceMutex`, `registryMutex`, `attachMutex`), never two at once,
// and calls nothing outside the engine.
//
// A cascade runs on an explicit stack on the heap, in the same depth-first order as nested calls. One
// cascade makes at most `cascadeStepLimit` steps (node changes and receiver evaluations); at the bound
// it stops, the operation that started it returns as it would otherwise, and the engine stays usable
// with the levels as they then stand.
class Simulator {
public:
    static constexpr std::int64_t defaultCascadeStepLimit = 50'000'000;

    explicit Simulator(std::int64_t cascadeStepLimit = defaultCascadeStepLimit);
    Simulator(Simulator const&) = delete;
    Simulator& operator=(Simulator const&) = delete;
    ~Simulator();

    // Creation: each takes its id (a node: its id, then its net's id) from the sequence, builds the
    // element at `LevelUnknown`, registers it and returns it. Nothing propagates.
    std::shared_ptr<Source> AddSource();
    std::shared_ptr<Node> AddNode();
    std::shared_ptr<OutputReader> AddOutputReader();
    std::shared_ptr<LogicGate> AddNotGate();
    std::shared_ptr<LogicGate> AddAndGate();
    std::shared_ptr<LogicGate> AddOrGate();
    std::shared_ptr<LogicGate> AddNandGate();
    std::shared_ptr<LogicGate> AddNorGate();
    std::shared_ptr<LogicGate> AddXorGate();

    // The element of that kind with that id, or none.
    std::shared_ptr<Source> RetrieveSource(std::int64_t id);
    std::shared_ptr<LogicGate> RetrieveLogicGate(std::int64_t id);
    std::shared_ptr<OutputReader> RetrieveOutputReader(std::int64_t id);
    std::shared_ptr<Node> RetrieveNode(std::int64_t id);

    // Merges the nets of a and b (either may be none) and, when one of them is driven, propagates from
    // its driver. Fails with `NodeNotRegistered` or `NetsBothDriven` and then changes nothing.
    Status LinkNodes(std::shared_ptr<Node> const& a, std::shared_ptr<Node> const& b);

    // Attaching and detaching; a refused call changes nothing. The elements passed are never none.
    Status AttachNodeToInput(std::shared_ptr<Node> const& node, std::shared_ptr<InputReceiver> const& receiver, std::int64_t index);
    Status AttachNodeToOutput(std::shared_ptr<Node> const& node, std::shared_ptr<OutputProvider> const& provider);
    Status UnattachInputFromNode(std::shared_ptr<InputReceiver> const& receiver, std::int64_t index);
    // Detaches the provider's first output attachment, or its attachment to `node`; resets that node.
    Status UnattachOutputFromNode(std::shared_ptr<OutputProvider> const& provider);
    Status UnattachOutputFromNode(std::shared_ptr<OutputProvider> const& provider, std::shared_ptr<Node> const& node);

    // Inside the engine: the three steps of a cascade. Called from within a running cascade, each adds its
    // work to that cascade's stack, to run next; otherwise it starts a cascade and runs it to its end.
    // `PropagateFromSource` sets the net of every output attachment of the provider, in list order, the
    // whole cascade of one net before the next net is set.
    void PropagateFromSource(OutputProvider const& provider, EngineLocked);
    void SetNetLevel(std::int64_t netId, Level const& level, EngineLocked);
    void PropagateFromNode(Node const& node, EngineLocked);

    // Inspection, for tests and diagnostics: copies of the node entries and of the attachment lists in
    // list order, and the observer that sees every cascade step (none to stop observing).
    std::vector<NodeEntry> NodeEntries();
    std::vector<OutputAttachment> OutputAttachments();
    std::vector<InputAttachment> InputAttachments();
    void SetPropagationObserver(PropagationObserver* observer);

private:
    friend class Source;
    friend class LogicGate;
    friend class OutputReader;
    friend class Node;

    // The indexes over the plain lists. Every position list below is kept sorted, so its first element
    // and its order are those of a walk over the list that it indexes; an append adds the new position
    // at the end, and a removal that moves the list's last record into the freed place moves its position
    // too. The registry of a simulator only grows (nothing reaches its remove operations), so node entry
    // positions never change.
    using Positions = PositionList;

    // A net: its id and its members, as positions in the registry's node entries.
    struct Net {
        std::int64_t id { 0 };
        Positions members;
        // How many output attachments drive nodes of this net.
        std::int64_t drivenCount { 0 };
    };

    // Per node: the node, its net (registered nodes only) and its positions in the attachment lists.
    // The net that the node was created in lives beside it: a cascade reaches a node and its net
    // together.
    struct NodeIndex {
        Node* node { nullptr };
        Net* net { nullptr };
        Positions inputs;
        Positions outputs;
        Net ownNet;
    };

    // Per provider and receiver (one record for a gate, which plays both roles): its positions in the
    // attachment lists. The records sit side by side in creation order, so that a cascade along a chain
    // of gates walks them as one stream.
    struct ElementIndex {
        Positions inputs;
        Positions outputs;
    };
    using ProviderIndex = ElementIndex;
    using ReceiverIndex = ElementIndex;

    // Beside each attachment record, the indexes of its two ends; an input record also repeats what a
    // cascade reads of its attachment, so that a cascade reads the records alone.
    struct InputRecord {
        NodeIndex* node { nullptr };
        ReceiverIndex* receiver { nullptr };
        Node const* attachedNode { nullptr };
        InputReceiver* receiverElement { nullptr };
        std::int64_t inputIndex { 0 };
    };

    struct OutputRecord {
        NodeIndex* node { nullptr };
        ProviderIndex* provider { nullptr };
    };

    // The loop of one nested call of a cascade: a walk over `positions` from `cursor`, over a net's
    // members (setting `level`), over a node's input attachments, or over a provider's output
    // attachments (setting each net to the provider's output).
    struct CascadeFrame {
        enum class Kind { SetNet, FromNode, FromProvider };
        Kind kind { Kind::SetNet };
        Positions const* positions { nullptr };
        std::size_t cursor { 0 };
        Level level {};
        OutputProvider const* provider { nullptr };
    };

    std::shared_ptr<LogicGate> AddGate(GateFactory factory);
    void ReEvaluate(InputReceiver& receiver, ReceiverIndex& index, EngineLocked);
    InputLevels InputLevelsOf(ReceiverIndex const& index) const;
    bool IsRegistered(Node const& node) const;
    NodeIndex* FindNodeIndex(Node const& node);
    NodeIndex& NodeIndexFor(Node const& node);
    ProviderIndex* FindProviderIndex(OutputProvider const& provider);
    ProviderIndex& ProviderIndexFor(OutputProvider const& provider);
    ReceiverIndex* FindReceiverIndex(InputReceiver const& receiver);
    ReceiverIndex& ReceiverIndexFor(InputReceiver const& receiver);
    void RemoveInputAttachment(std::size_t position);
    void RemoveOutputAttachment(std::size_t position);
    void DetachOutputAt(std::size_t position);
    void SetLevelOfNet(Net const& net, Level level);
    void PushFrame(CascadeFrame frame);
    void RunCascade();
    bool CountStep();

    std::unique_ptr<IdSequence> idSequence;
    std::unique_ptr<ElementRegistry> registry;
    std::mutex attachMutex;
    std::vector<OutputAttachment> outputAttachments;
    std::vector<InputAttachment> inputAttachments;
    mutable std::mutex engineMutex;

    // The indexes take their memory from a pool of their own, apart from the elements, so that the
    // elements of a circuit built in one go lie close together. Used under the engine lock only.
    std::pmr::unsynchronized_pool_resource indexMemory;
    std::pmr::unordered_map<std::int64_t, Net*> netsById { &indexMemory };
    std::pmr::deque<NodeIndex> nodeIndexes { &indexMemory }; // beside the registry's node entries
    std::pmr::unordered_map<Node const*, NodeIndex> foreignNodeIndexes { &indexMemory }; // nodes that this registry does not hold
    std::pmr::deque<ElementIndex> elementIndexes { &indexMemory };
    std::pmr::unordered_map<OutputProvider const*, ElementIndex*> providerIndexes { &indexMemory };
    std::pmr::unordered_map<InputReceiver const*, ElementIndex*> receiverIndexes { &indexMemory };
    std::vector<InputRecord> inputRecords; // beside `inputAttachments`
    std::vector<OutputRecord> outputRecords; // beside `outputAttachments`
    // The receiver being evaluated, so that the propagation from it (when it is a gate) needs no lookup.
    void const* evaluatedElement { nullptr };
    ElementIndex* evaluatedIndex { nullptr };

    std::int64_t const cascadeStepLimit;
    std::vector<CascadeFrame> cascade;
    bool cascadeRunning { false };
    std::int64_t cascadeSteps { 0 };
    PropagationObserver* observer { nullptr };
};

// A new engine: an id sequence starting at 0, an empty registry, no attachments.
std::unique_ptr<Simulator> NewSimulator();
// The same with another bound on the steps of one cascade, for tests and tools.
std::unique_ptr<Simulator> NewSimulator(std::int64_t cascadeStepLimit);

} // namespace zintorel::engine

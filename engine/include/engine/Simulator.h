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
#include "engine/NumberList.h"
#include "engine/OutputAttachment.h"
#include "engine/OutputProvider.h"
#include "engine/OutputReader.h"
#include "engine/PropagationObserver.h"
#include "engine/Propagator.h"
#include "engine/SimulatorFront.h"
#include "engine/Source.h"

#include <zintorel/Result.h>

#include <cstddef>
#include <cstdint>
#include <memory>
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
// A cascade runs on an explicit stack on the heap, in the same depth-first order as nested calls. It is
// bounded in its steps (node changes and receiver evaluations) and in the nesting of its node changes,
// both scaled to the circuit's size with a floor (`CascadeBounds`, SimulatorFront.h). With the default
// bounds a cascade of a circuit of a few gates that never settles stops within 262,144 steps or a nesting
// of 65,536 node changes (a few milliseconds); one of a circuit of size N (its nodes plus its
// attachments) within 16 N steps or a nesting of N, when these are larger. At a bound the cascade
// stops, the operation that started it returns as it would otherwise, and the engine stays usable with
// the levels as they then stand. The stack holds at most three frames for each level of nesting; when a
// cascade ends, a stack that grew past `keptCascadeFrames` is given back.
//
// Inside, the engine's own elements are numbered per kind in creation order and stored side by side;
// the attachment lists are kept as records of those numbers, with an index at each end, so that every
// walk gives the first matches and the orders of the plain lists without walking them. Elements that
// another engine or a caller made (a receiver of a caller's own kind, a node that the registry does not
// hold) are accepted as well and found through a table of their own.
class Simulator final : public SimulatorFront<Simulator, ElementRegistry> {
public:
    explicit Simulator(CascadeBounds cascadeBounds = defaultCascadeBounds);
    Simulator(Simulator const&) = delete;
    Simulator& operator=(Simulator const&) = delete;
    ~Simulator();

    // Creation: each takes its id (a node: its id, then its net's id) from the sequence, builds the
    // element at `LevelUnknown`, registers it and returns it. Nothing propagates.
    std::shared_ptr<Source> AddSource();
    std::shared_ptr<Node> AddNode();
    std::shared_ptr<OutputReader> AddOutputReader();
    // The gates of each kind and the elements by id: see SimulatorFront.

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

    // Inside the engine: the steps of a cascade. Called from within a running cascade, each adds its work
    // to that cascade's stack, to run next; otherwise it starts a cascade and runs it to its end.
    // `PropagateFromSource` sets the net of every output attachment of the provider, in list order, the
    // whole cascade of one net before the next net is set.
    void PropagateFromSource(OutputProvider const& provider, EngineLocked) override;
    void PropagateFromSource(Source const& source, EngineLocked) override;
    void PropagateFromSource(LogicGate const& gate, EngineLocked) override;
    void PropagateFromNode(Node const& node, EngineLocked) override;

    // Inspection, for tests and diagnostics: copies of the attachment lists in list order (the node
    // entries and the observer: see SimulatorFront).
    std::vector<OutputAttachment> OutputAttachments();
    std::vector<InputAttachment> InputAttachments();

private:
    friend SimulatorFront;

    using Number = std::uint32_t;
    static constexpr Number none = ~Number { 0 };

    // A receiver or a provider: the engine's own gate, reader or source by number, or a foreign element
    // by its number in `foreignElements`; the role sits in the top two bits.
    using Ref = Number;
    enum Role : Number { GateRole = 0,
        OwnRole = 1,
        ForeignRole = 2 };
    static constexpr Ref MakeRef(Role role, Number number) { return (static_cast<Number>(role) << 30) | number; }
    static constexpr Role RoleOf(Ref ref) { return static_cast<Role>(ref >> 30); }
    static constexpr Number NumberOf(Ref ref) { return ref & ((Number { 1 } << 30) - 1); }
    // A node that feeds an input: a registered node's number, or with the top bit a foreign node's.
    static constexpr Number foreignNode = Number { 1 } << 31;

    template<typename Element>
    class Pool;
    struct Elements;

    // Per registered node, by number (its place in the registry's node entries). A node founds a net of
    // its own at creation; `members` and `drivenCount` belong to that net while it lives.
    struct NodeRecord {
        NumberList inputs; // positions in `inputRecords` of the inputs that the node feeds
        NumberList members; // the net's nodes, by number
        Number net { none }; // the founder of the net that the node belongs to
        Number output { none }; // the position in `outputRecords` of the attachment that drives the node
        std::uint32_t drivenCount { 0 }; // output attachments on the net's nodes
    };
    struct GateRecord {
        NumberList outputs;
        Number inputs[LogicGate::maxInputCount] { none, none };
        // The gate's evaluation function over every pair of input levels, in `truthTables`.
        std::uint32_t table { 0 };
    };
    // The outputs of one evaluation function, by the levels of inputs 0 and 1 (a one-input function's
    // by input 0 alone); the evaluation functions have no state, so one table serves every gate of a kind.
    struct TruthTable {
        EvaluationFunction evaluate { nullptr };
        std::int64_t inputCount { 0 };
        Level outputs[3][3] {};
    };
    struct ForeignRecord {
        std::shared_ptr<InputReceiver> receiver;
        std::shared_ptr<OutputProvider> provider;
        NumberList inputs;
        NumberList outputs;
    };
    struct ForeignNode {
        std::shared_ptr<Node> node;
        NumberList inputs;
    };
    struct InputRecord {
        Number node { 0 };
        Ref receiver { 0 };
        std::int64_t inputIndex { 0 };
    };
    struct OutputRecord {
        Number node { 0 };
        Ref provider { 0 };
    };

    // The loop of one nested call of a cascade: a walk over `count` numbers from `items`: a net's members
    // (setting `level`), a node's input attachments, or a provider's output attachments (setting each
    // net to the provider's output as it then stands).
    struct CascadeFrame {
        enum class Kind : std::uint8_t { SetNet,
            FromNode,
            FromProvider };
        Number const* items { nullptr };
        Number count { 0 };
        Ref provider { 0 };
        // The node changes that the frame's call runs inside of.
        std::uint32_t nesting { 0 };
        Kind kind { Kind::SetNet };
        Level level {};
    };
    // The capacity that the stack keeps from one cascade to the next.
    static constexpr std::size_t keptCascadeFrames = 4096;

    std::shared_ptr<LogicGate> AddGate(GateKind kind);
    std::uint32_t TruthTableOf(GateKind kind);

    // Finding the engine's own elements, and making records for foreign ones when `create` is set.
    template<typename Element>
    bool Owns(Element const& element, Pool<Element> const& pool) const;
    Number NodeNumberOf(Node const& node, std::shared_ptr<Node> const* handle);
    Ref ReceiverOf(InputReceiver const& receiver, std::shared_ptr<InputReceiver> const* handle);
    Ref ProviderOf(OutputProvider const& provider, std::shared_ptr<OutputProvider> const* handle);
    Number ForeignNumberOf(void const* element, bool create);

    NumberList& InputsOfNode(Number node);
    NumberList& OutputsOf(Ref provider);
    Level StateOfInput(Number position) const;
    Level OutputOf(Ref provider) const;
    OutputProvider const& ProviderObject(Ref provider) const;
    InputReceiver& ReceiverObject(Ref receiver) const;
    InputLevels InputLevelsOf(Ref receiver) const;
    std::shared_ptr<Node> NodeHandle(Number node) const;
    std::shared_ptr<InputReceiver> ReceiverHandle(Ref receiver) const;
    std::shared_ptr<OutputProvider> ProviderHandle(Ref provider) const;
    Number InputPositionOf(Ref receiver, std::int64_t index) const;

    void Evaluate(Ref receiver);
    Level EvaluateGate(GateRecord const& record) const;
    void PropagateFrom(Ref provider);
    void SetLevelOfNet(Number founder, Level level);
    void RemoveInputAttachment(Number position);
    void RemoveOutputAttachment(Number position);
    void DetachOutputAt(Number position);
    void PushFrame(CascadeFrame const& frame);
    void RunCascade();

    // The state of one run of `RunCascade`: the engine's nodes (looked up once), its two limits, its steps
    // so far, the deepest nesting of its node changes, the most frames that its stack held, and whether a
    // bound cut it short.
    struct CascadeRun {
        Pool<Node>& nodes;
        std::int64_t stepLimit { 0 };
        std::int64_t nestingLimit { 0 };
        std::int64_t steps { 0 };
        std::uint32_t deepest { 0 };
        std::size_t frames { 0 };
        bool cut { false };
    };
    bool SetNetStep(CascadeRun& run, Number number, bool last, std::uint32_t nesting, Level level);
    bool FromNodeStep(CascadeRun& run, Number number, bool last, std::uint32_t nesting);
    void EvaluateOwnGate(CascadeRun& run, Ref receiver, std::uint32_t nesting);
    void FromProviderStep(CascadeRun& run, Number number, bool last, std::uint32_t nesting, Ref provider);
    void PushInCascade(CascadeRun& run, CascadeFrame const& frame);
    void EndCascade(CascadeRun const& run);

    std::mutex attachMutex;

    // The engine's own elements; the handles that it hands out share the ownership of this storage.
    std::shared_ptr<Elements> elements;
    std::vector<NodeRecord> nodeRecords;
    std::vector<GateRecord> gateRecords;
    std::vector<TruthTable> truthTables;
    std::vector<NumberList> sourceOutputs; // per source, by number
    std::vector<Number> readerInputs; // per reader, by number
    std::vector<ForeignRecord> foreignElements;
    std::vector<ForeignNode> foreignNodes;
    std::unordered_map<void const*, Number> foreignNumbers; // by element object
    std::unordered_map<Node const*, Number> foreignNodeNumbers;
    NumberLists lists;
    // The attachment lists `inputAttachments` and `outputAttachments`, in list order.
    std::vector<InputRecord> inputRecords;
    std::vector<OutputRecord> outputRecords;

    std::vector<CascadeFrame> cascade;
    bool cascadeRunning { false };
    // The nesting of the step that runs now, which the frames that it pushes take over.
    std::uint32_t currentNesting { 0 };
};

// A new engine: an id sequence starting at 0, an empty registry, no attachments.
std::unique_ptr<Simulator> NewSimulator();
// The same with other bounds on one cascade, for tests and tools.
std::unique_ptr<Simulator> NewSimulator(CascadeBounds cascadeBounds);

} // namespace zintorel::engine

#pragma once

#include "reference/ElementRegistry.h"

#include <engine/EngineLocked.h>
#include <engine/GateKinds.h>
#include <engine/IdSequence.h>
#include <engine/InputAttachment.h>
#include <engine/InputReceiver.h>
#include <engine/Level.h>
#include <engine/LogicGate.h>
#include <engine/Node.h>
#include <engine/NodeEntry.h>
#include <engine/OutputAttachment.h>
#include <engine/OutputProvider.h>
#include <engine/OutputReader.h>
#include <engine/PropagationObserver.h>
#include <engine/Propagator.h>
#include <engine/SimulatorFront.h>
#include <engine/Source.h>

#include <zintorel/Result.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zintorel::engine::reference {

// The elements are the engine's own; only the lists and their walks differ.
using engine::EngineLocked;
using engine::GateKind;
using engine::InputAttachment;
using engine::InputLevels;
using engine::InputReceiver;
using engine::Level;
using engine::LevelHigh;
using engine::LevelLow;
using engine::LevelUnknown;
using engine::LogicGate;
using engine::Node;
using engine::OutputAttachment;
using engine::OutputProvider;
using engine::OutputReader;
using engine::PropagationObserver;
using engine::Source;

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
// both scaled to the circuit's size with a floor, by the indexed engine's rule (`CascadeBounds`); at a
// bound it stops, the operation that started it returns as it would otherwise, and the engine stays
// usable with the levels as they then stand. A stack that grew is given back when the cascade ends.
class Simulator final : public engine::SimulatorFront<Simulator, ElementRegistry> {
public:
    explicit Simulator(engine::CascadeBounds cascadeBounds = engine::defaultCascadeBounds);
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
    void PropagateFromSource(Source const& source, EngineLocked locked) override;
    void PropagateFromSource(LogicGate const& gate, EngineLocked locked) override;
    void PropagateFromNode(Node const& node, EngineLocked) override;
    void SetNetLevel(std::int64_t netId, Level const& level, EngineLocked);

    // Inspection, for tests and diagnostics: copies of the attachment lists in list order (the node
    // entries and the observer: see SimulatorFront).
    std::vector<OutputAttachment> OutputAttachments();
    std::vector<InputAttachment> InputAttachments();

private:
    friend SimulatorFront;

    struct CascadeFrame {
        enum class Kind { SetNet,
            FromNode,
            FromProvider };
        Kind kind { Kind::SetNet };
        std::int64_t netId { 0 };
        Level level {};
        Node const* node { nullptr };
        OutputProvider const* provider { nullptr };
        std::size_t cursor { 0 };
        // The node changes that the frame's call runs inside of.
        std::int64_t nesting { 0 };
    };

    std::shared_ptr<LogicGate> AddGate(GateKind kind);
    void ReEvaluate(InputReceiver& receiver, EngineLocked);
    InputLevels InputLevelsOf(InputReceiver const& receiver) const;
    NodeEntry const* FindNodeEntry(Node const& node) const;
    OutputAttachment const* FirstOutputAttachmentOf(Node const& node) const;
    bool NetIsDriven(std::int64_t netId) const;
    void DetachOutputAt(std::size_t position);
    void Push(CascadeFrame frame);
    void RunCascade();

    // The state of one run of `RunCascade`: its two limits, its steps so far, the deepest nesting of its
    // node changes, and whether a bound cut it short.
    struct CascadeRun {
        std::int64_t stepLimit { 0 };
        std::int64_t nestingLimit { 0 };
        std::int64_t steps { 0 };
        std::int64_t deepest { 0 };
        bool cut { false };
    };
    void SetNetStep(CascadeFrame& frame, CascadeRun& run);
    void FromProviderStep(CascadeFrame& frame);
    void FromNodeStep(CascadeFrame& frame, CascadeRun& run);

    std::mutex attachMutex;
    std::vector<OutputAttachment> outputAttachments;
    std::vector<InputAttachment> inputAttachments;

    std::vector<CascadeFrame> cascade;
    bool cascadeRunning { false };
    // The nesting of the step that runs now, which the frames that it pushes take over.
    std::int64_t currentNesting { 0 };
};

// A new engine: an id sequence starting at 0, an empty registry, no attachments.
std::unique_ptr<Simulator> NewSimulator();
// The same with other bounds on one cascade, for tests and tools.
std::unique_ptr<Simulator> NewSimulator(engine::CascadeBounds cascadeBounds);

} // namespace zintorel::engine::reference

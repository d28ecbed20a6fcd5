#pragma once

namespace zintorel::engine {

class Propagator;
class Source;
class LogicGate;
class OutputReader;
class Node;

// Proof that the caller runs inside the engine, under its `engineMutex`. Operations that take it are the
// engine's inner calls: they never take the engine lock again. Only the engine's own entry operations (a
// `Propagator`'s, or an element's) can make one, right after they have taken the lock.
class EngineLocked {
private:
    EngineLocked() = default;

    friend class Propagator;
    friend class Source;
    friend class LogicGate;
    friend class OutputReader;
    friend class Node;
};

} // namespace zintorel::engine

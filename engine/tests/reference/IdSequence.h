#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

namespace zintorel::engine::reference {

// Numbers every element and every net of one engine: 0, 1, 2, ... in call order, never reused.
class IdSequence {
public:
    IdSequence() = default;
    IdSequence(IdSequence const&) = delete;
    IdSequence& operator=(IdSequence const&) = delete;

    // The current `nextId`, which grows by 1 at the same time. Never fails; no upper bound is tested.
    std::int64_t Next();

private:
    std::mutex sequenceMutex;
    std::int64_t nextId { 0 };
};

// A new sequence whose next id is 0.
std::unique_ptr<IdSequence> NewIdSequence();

} // namespace zintorel::engine::reference

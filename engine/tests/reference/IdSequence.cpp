/*
 * Hands out consecutive ids under the sequence's own mutex, so that concurrent callers get
 * different numbers.
 */
#include "reference/IdSequence.h"

namespace zintorel::engine::reference {

std::int64_t IdSequence::Next()
{
    std::lock_guard lock(sequenceMutex);
    auto const id = nextId;
    nextId = id + 1;
    return id;
}

std::unique_ptr<IdSequence> NewIdSequence()
{
    return std::make_unique<IdSequence>();
}

} // namespace zintorel::engine::reference

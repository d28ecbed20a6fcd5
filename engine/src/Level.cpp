/*
 * Looks up a level's word in `levelNames`; a level without an entry gives an empty string.
 */
#include "engine/Level.h"

namespace zintorel::engine {

std::string Level::String() const
{
    for (auto const& name : levelNames) {
        if (name.level == *this)
            return std::string(name.word);
    }
    return {};
}

} // namespace zintorel::engine

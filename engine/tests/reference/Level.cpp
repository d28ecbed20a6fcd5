/*
 * Turns a level into its word through a table; an unlisted level gives an empty string.
 */
#include "reference/Level.h"

namespace zintorel::engine::reference {

std::string Level::String() const
{
    for (auto const& name : levelNames) {
        if (name.level == text)
            return std::string(name.word);
    }
    return {};
}

} // namespace zintorel::engine::reference

#pragma once

#include <optional>
#include <vector>

namespace zintorel::circuitfile {

// A list of a circuit file that may be absent. An absent list is written as null and an empty one as [],
// so the two stay apart through a read and a write.
template<typename T>
using OptionalList = std::optional<std::vector<T>>;

} // namespace zintorel::circuitfile

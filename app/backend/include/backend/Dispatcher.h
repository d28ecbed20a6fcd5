#pragma once

// The call bridge's entry into the back end: a page call names a bound method by its call index and passes
// its arguments as one JSON array; the answer is the method's result as JSON, or the error text with which
// the page's promise is rejected.

#include <zintorel/Result.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zintorel::app {

struct Backend;

// Runs the method with that index on the arguments (a JSON array, one element per parameter). The value is
// the result's JSON text ("null" for none); an error's message is the text the page receives.
Result<std::string> Dispatch(Backend& backend, std::int64_t index, std::string_view argumentsJson);

// Decodes the arguments for the method with that index as Dispatch does, without running the method: the
// error that Dispatch gives before it reaches the method, or none.
Status CheckCallArguments(std::int64_t index, std::string_view argumentsJson);

// The bound methods' names in call index order: the names sorted byte-wise.
std::vector<std::string_view> BoundMethodNames();

// How many arguments a bound method takes: `required` that every call gives, up to `most` with the trailing
// optional ones.
struct ArgumentCount {
    std::size_t required;
    std::size_t most;
};

// The bound methods' argument counts in call index order.
std::vector<ArgumentCount> BoundMethodArgumentCounts();

// Whether the method with that index may wait: for the user (the file dialogs), for a board command's time
// limit (the methods that send a command or read the board registry, whose lock a slow command holds), or
// for a lock that such a method holds (`AssociateClockSource` takes `associationMutex`). The other methods
// only take the engine's lock and return. An index outside the table never waits.
bool CallMayWait(std::int64_t index);

} // namespace zintorel::app

#pragma once

// Carries the page's calls to the bound object. Each call starts at once on a worker thread of its own (one
// that runs no other call meanwhile), so calls run concurrently and never on the window's thread; its answer
// goes back through the poster, which runs the reply on the window's thread.

#include <zintorel/Result.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zintorel::shell {

class CallBridge {
public:
    // Runs the bound method at the index with the JSON argument array: its JSON result, or the error whose
    // message the page receives.
    using Dispatch = std::function<Result<std::string>(std::int64_t index, std::string_view argumentsJson)>;
    // Runs a task on the window's thread.
    using Poster = std::function<void(std::function<void()>)>;
    // Hands an encoded answer to the page.
    using Reply = std::function<void(std::string answer)>;

    CallBridge(Dispatch dispatch, Poster poster);

    // Decodes the page's message and runs the call on a thread of its own; the reply runs through the poster
    // once the method has returned. A message that names no call is answered at once, without a thread.
    void Submit(std::string_view message, Reply reply);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace zintorel::shell

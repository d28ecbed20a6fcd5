#include <shell/CallBridge.h>
#include <shell/PageCall.h>

#include <system_error>
#include <thread>

namespace zintorel::shell {

CallBridge::CallBridge(Dispatch dispatch, Poster poster)
    : m_shared(std::make_shared<Shared const>(Shared { std::move(dispatch), std::move(poster) }))
{
}

void CallBridge::Submit(std::string_view message, Reply reply)
{
    auto call = DecodePageCall(message);
    if (call.HasError()) {
        reply(EncodeCallAnswer(call.GetError()));
        return;
    }

    auto reply_shared = std::make_shared<Reply>(std::move(reply));
    try {
        // The worker keeps the dispatcher alive through the shared state; it is detached, as every call is
        // independent and the program ends without waiting for calls in flight.
        std::thread([shared = m_shared, call = std::move(call).Value(), reply_shared]() {
            auto answer = EncodeCallAnswer(shared->dispatch(call.index, call.argumentsJson));
            shared->poster([reply_shared, answer = std::move(answer)]() mutable { (*reply_shared)(std::move(answer)); });
        }).detach();
    } catch (std::system_error const& error) {
        (*reply_shared)(EncodeCallAnswer(Error { "BadCall", std::string("no thread for the call: ") + error.what() }));
    }
}

} // namespace zintorel::shell

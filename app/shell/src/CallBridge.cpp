#include <shell/CallBridge.h>
#include <shell/PageCall.h>

#include "WorkerThreads.h"

#include <system_error>

namespace zintorel::shell {

struct CallBridge::Shared {
    Shared(Dispatch dispatchCall, Poster postAnswer)
        : dispatch(std::move(dispatchCall))
        , poster(std::move(postAnswer))
    {
    }

    Dispatch dispatch;
    Poster poster;
    WorkerThreads workers;
};

CallBridge::CallBridge(Dispatch dispatch, Poster poster)
    : m_shared(std::make_shared<Shared>(std::move(dispatch), std::move(poster)))
{
}

void CallBridge::Submit(std::string_view message, Reply reply)
{
    auto call = DecodePageCall(message);
    if (call.HasError()) {
        reply(EncodeCallAnswer(call.GetError()));
        return;
    }

    auto sharedReply = std::make_shared<Reply>(std::move(reply));
    try {
        // The worker keeps the dispatcher alive through the shared state.
        m_shared->workers.Run([shared = m_shared, call = std::move(call).Value(), sharedReply]() {
            auto answer = EncodeCallAnswer(shared->dispatch(call.index, call.argumentsJson));
            shared->poster([sharedReply, answer = std::move(answer)]() mutable { (*sharedReply)(std::move(answer)); });
        });
    } catch (std::system_error const& error) {
        (*sharedReply)(EncodeCallAnswer(Error { "BadCall", std::string("no thread for the call: ") + error.what() }));
    }
}

} // namespace zintorel::shell

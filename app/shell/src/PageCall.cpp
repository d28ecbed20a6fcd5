#include <shell/PageCall.h>

#include <nlohmann/json.hpp>

namespace zintorel::shell {

namespace {

Error BadCall(std::string message)
{
    return Error { "BadCall", std::move(message) };
}

} // namespace

Result<PageCall> DecodePageCall(std::string_view message)
{
    auto document = nlohmann::json::parse(message, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return BadCall("the call is no JSON object");

    auto index = document.find("index");
    if (index == document.end() || !(index->is_number_integer()))
        return BadCall("the call's index is no integer");
    if (index->is_number_unsigned() && index->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        return BadCall("the call's index is no integer");

    PageCall call;
    call.index = index->get<std::int64_t>();
    auto arguments = document.find("args");
    call.argumentsJson = arguments == document.end()
        ? std::string("null")
        : arguments->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return call;
}

std::string EncodeCallAnswer(Result<std::string> const& result)
{
    if (result.HasError()) {
        nlohmann::json text = result.GetError().message;
        return "{\"error\":" + text.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}";
    }
    auto const& value = result.Value();
    return "{\"result\":" + (value.empty() ? std::string("null") : value) + "}";
}

} // namespace zintorel::shell

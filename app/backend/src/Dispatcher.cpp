#include <backend/Dispatcher.h>

#include <backend/Backend.h>
#include <backend/BackendErrors.h>

#include <circuitfile/CircuitFileCodec.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace zintorel::app {

namespace {

using Json = nlohmann::json;

// One element of the argument array as the parser reported it. Elements that are objects or arrays keep only
// their type; a decoder that needs their content reads it from the array's text.
struct ArgumentValue {
    Json::value_t type { Json::value_t::null };
    std::int64_t integer { 0 };
    std::uint64_t unsignedInteger { 0 };
    std::string text {};

    std::string_view TypeName() const
    {
        switch (type) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::string:
            return "a text";
        case Json::value_t::boolean:
            return "a boolean";
        default:
            return "a number";
        }
    }
};

// Collects the elements of a top-level JSON array while nlohmann's parser checks the whole document,
// without building a document tree: the page's calls are many and their arguments small.
class ArgumentCollector final : public nlohmann::json_sax<Json> {
public:
    std::vector<ArgumentValue> elements;

    bool null() override { return Scalar({}); }
    bool boolean(bool) override { return Scalar({ .type = Json::value_t::boolean }); }
    bool number_integer(number_integer_t value) override { return Scalar({ .type = Json::value_t::number_integer, .integer = value }); }
    bool number_unsigned(number_unsigned_t value) override { return Scalar({ .type = Json::value_t::number_unsigned, .unsignedInteger = value }); }
    bool number_float(number_float_t, string_t const&) override { return Scalar({ .type = Json::value_t::number_float }); }
    bool string(string_t& value) override
    {
        if (depth == 1)
            elements.push_back({ .type = Json::value_t::string, .text = std::move(value) });
        return depth > 0;
    }
    bool binary(binary_t&) override { return Scalar({ .type = Json::value_t::binary }); }
    bool start_object(std::size_t) override { return Open(Json::value_t::object); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(Json::value_t::array); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const&) override { return false; }

private:
    // A value outside the array ends the parse: the document is no array.
    bool Scalar(ArgumentValue value)
    {
        if (depth == 1)
            elements.push_back(std::move(value));
        return depth > 0;
    }
    bool Open(Json::value_t type)
    {
        if (depth == 0 && type != Json::value_t::array)
            return false;
        if (depth == 1)
            elements.push_back({ .type = type });
        ++depth;
        return true;
    }
    bool Close()
    {
        --depth;
        return true;
    }

    int depth { 0 };
};

// What a parameter's decoder sees: the element, and the array's text with the element's position for
// decoders that read the text themselves.
struct Argument {
    ArgumentValue const& value;
    std::string_view arrayText;
    std::size_t position;
};

template<typename T>
struct ArgumentDecoder;

template<>
struct ArgumentDecoder<std::int64_t> {
    static Result<std::int64_t> Decode(Argument const& argument)
    {
        auto const& value = argument.value;
        switch (value.type) {
        case Json::value_t::null:
            return std::int64_t { 0 };
        case Json::value_t::number_integer:
            return value.integer;
        case Json::value_t::number_unsigned:
            if (value.unsignedInteger <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return static_cast<std::int64_t>(value.unsignedInteger);
            return Error { .kind = std::string(ErrorKind::BadArguments), .message = "the number does not fit a signed 64-bit integer" };
        case Json::value_t::number_float:
            return Error { .kind = std::string(ErrorKind::BadArguments), .message = "expected an integer, got a fraction or a number beyond the 64-bit range" };
        default:
            return Error { .kind = std::string(ErrorKind::BadArguments), .message = fmt::format("expected an integer, got {}", value.TypeName()) };
        }
    }
};

template<>
struct ArgumentDecoder<std::string> {
    static Result<std::string> Decode(Argument const& argument)
    {
        auto const& value = argument.value;
        if (value.type == Json::value_t::null)
            return std::string {};
        if (value.type == Json::value_t::string)
            return value.text;
        return Error { .kind = std::string(ErrorKind::BadArguments), .message = fmt::format("expected a text, got {}", value.TypeName()) };
    }
};

template<>
struct ArgumentDecoder<circuitfile::CircuitFile> {
    static Result<circuitfile::CircuitFile> Decode(Argument const& argument)
    {
        // The codec reads the element from the text itself, so the page's document is decoded by exactly
        // the rules of a circuit file (key order, repeated keys, letter case).
        return circuitfile::DecodeCircuitFileElement(argument.arrayText, argument.position);
    }
};

// A trailing parameter that a call may leave out; null, like leaving it out, gives no value.
template<typename T>
struct ArgumentDecoder<std::optional<T>> {
    static Result<std::optional<T>> Decode(Argument const& argument)
    {
        if (argument.value.type == Json::value_t::null)
            return std::optional<T> {};
        auto decoded = ArgumentDecoder<T>::Decode(argument);
        ZINTOREL_RETURN_IF_ERROR(decoded);
        return std::optional<T> { std::move(decoded).Value() };
    }
};

template<typename T>
inline constexpr bool isOptional = false;
template<typename T>
inline constexpr bool isOptional<std::optional<T>> = true;

std::string EncodeText(std::string const& text)
{
    // The level words of every poll, and most texts, are printable ASCII that needs no escape.
    bool const plain = std::ranges::all_of(text, [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
    if (!plain)
        return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.push_back('"');
    quoted.append(text);
    quoted.push_back('"');
    return quoted;
}

Result<std::string> EncodeResult(std::int64_t value) { return std::to_string(value); }
Result<std::string> EncodeResult(std::string const& value) { return EncodeText(value); }
Result<std::string> EncodeResult(circuitfile::LoadedCircuit const& value) { return circuitfile::EncodeLoadedCircuit(value); }

Result<std::string> EncodeResult(std::map<std::int64_t, devicelink::DeviceMetadata> const& devices)
{
    Json answer = Json::object();
    for (auto const& [connectionId, metadata] : devices) {
        Json entries = Json::object();
        for (auto const& [key, value] : metadata)
            entries[key] = value;
        answer[std::to_string(connectionId)] = std::move(entries);
    }
    return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Result<std::string> EncodeResult(Status const& status)
{
    ZINTOREL_RETURN_IF_ERROR(status);
    return std::string("null");
}

template<typename T>
Result<std::string> EncodeResult(Result<T> const& result)
{
    ZINTOREL_RETURN_IF_ERROR(result);
    return EncodeResult(result.Value());
}

struct BoundMethod;
using Arguments = std::vector<ArgumentValue>;
// Decodes the arguments and, given a back end, runs the method on them.
using Invoker = Result<std::string> (*)(Backend*, BoundMethod const&, Arguments const&, std::string_view);

// One row of the table: the method's name, its parameters' names (for error texts), its invoker, how many
// arguments it takes and whether it may wait (see CallMayWait).
struct BoundMethod {
    std::string_view name;
    std::vector<std::string_view> parameterNames;
    Invoker invoke;
    ArgumentCount arguments;
    bool mayWait;
};

template<typename>
struct MethodTraits;

template<typename R, typename... Parameters>
struct MethodTraits<R (Backend::*)(Parameters...)> {
    using ResultType = R;
    using Arguments = std::tuple<std::remove_cvref_t<Parameters>...>;
    static constexpr std::size_t arity = sizeof...(Parameters);
    // The parameters before the trailing optional ones, which every call must give.
    static constexpr std::size_t required = [] {
        constexpr bool optional[] { isOptional<std::remove_cvref_t<Parameters>>..., false };
        std::size_t count = arity;
        while (count > 0 && optional[count - 1])
            --count;
        return count;
    }();
};

// Decodes one argument into its slot; on failure leaves the error, naming the argument, in `failure`. An
// optional argument that the call left out keeps its empty slot.
template<typename T>
bool DecodeInto(T& slot, BoundMethod const& method, std::size_t position, Arguments const& arguments, std::string_view arrayText, std::optional<Error>& failure)
{
    if (position >= arguments.size())
        return true;
    auto decoded = ArgumentDecoder<T>::Decode(Argument { arguments[position], arrayText, position });
    if (decoded.HasError()) {
        failure = Error {
            .kind = std::string(ErrorKind::BadArguments),
            .message = fmt::format("{}: argument {} ({}) does not decode: {}", method.name, position + 1, method.parameterNames[position], decoded.GetError().message),
            .fields = { { "Argument", static_cast<std::int64_t>(position + 1) } },
        };
        return false;
    }
    slot = std::move(decoded).Value();
    return true;
}

template<auto Method, std::size_t... Positions>
Result<std::string> InvokeWith(Backend* backend, [[maybe_unused]] BoundMethod const& method, [[maybe_unused]] Arguments const& arguments, [[maybe_unused]] std::string_view arrayText, std::index_sequence<Positions...>)
{
    using Traits = MethodTraits<decltype(Method)>;
    typename Traits::Arguments decoded;
    std::optional<Error> failure;
    // Left to right, stopping at the first argument that does not decode.
    if (!(DecodeInto(std::get<Positions>(decoded), method, Positions, arguments, arrayText, failure) && ...))
        return *failure;
    if (backend == nullptr)
        return std::string("null");
    if constexpr (std::is_void_v<typename Traits::ResultType>) {
        (backend->*Method)(std::get<Positions>(decoded)...);
        return std::string("null");
    } else {
        return EncodeResult((backend->*Method)(std::get<Positions>(decoded)...));
    }
}

template<auto Method>
Result<std::string> Invoke(Backend* backend, BoundMethod const& method, Arguments const& arguments, std::string_view arrayText)
{
    constexpr std::size_t arity = MethodTraits<decltype(Method)>::arity;
    constexpr std::size_t required = MethodTraits<decltype(Method)>::required;
    if (arguments.size() < required || arguments.size() > arity) {
        auto const expected = required == arity ? fmt::format("{}", arity) : fmt::format("{} to {}", required, arity);
        return Error {
            .kind = std::string(ErrorKind::BadArguments),
            .message = fmt::format("{} takes {} argument{}, {} given", method.name, expected, arity == 1 ? "" : "s", arguments.size()),
        };
    }
    return InvokeWith<Method>(backend, method, arguments, arrayText, std::make_index_sequence<arity> {});
}

template<auto Method>
BoundMethod Bind(std::string_view name, std::vector<std::string_view> parameterNames, bool mayWait = false)
{
    using Traits = MethodTraits<decltype(Method)>;
    return BoundMethod { name, std::move(parameterNames), &Invoke<Method>, { Traits::required, Traits::arity }, mayWait };
}

// A method that may wait: for the user, for a board command or for a lock that such a method holds.
template<auto Method>
BoundMethod BindWaiting(std::string_view name, std::vector<std::string_view> parameterNames)
{
    return Bind<Method>(name, std::move(parameterNames), true);
}

// The table, written once; the call index of a method is its position among the names sorted byte-wise.
std::vector<BoundMethod> const& BoundMethodTable()
{
    static std::vector<BoundMethod> const table = [] {
        std::vector<BoundMethod> methods {
            Bind<&Backend::CreateSource>("CreateSource", {}),
            Bind<&Backend::CreateGate>("CreateGate", { "kind" }),
            Bind<&Backend::CreateNode>("CreateNode", {}),
            Bind<&Backend::CreateOutput>("CreateOutput", {}),
            Bind<&Backend::AttachNodeToInput>("AttachNodeToInput", { "nodeId", "componentId", "inputIndex" }),
            Bind<&Backend::AttachNodeToOutput>("AttachNodeToOutput", { "nodeId", "componentId" }),
            Bind<&Backend::UnattachInputFromNode>("UnattachInputFromNode", { "componentId", "inputIndex" }),
            Bind<&Backend::UnattachOutputFromNode>("UnattachOutputFromNode", { "componentId", "nodeId" }),
            Bind<&Backend::LinkNodes>("LinkNodes", { "nodeAId", "nodeBId" }),
            Bind<&Backend::SetSourceState>("SetSourceState", { "sourceId", "levelName" }),
            Bind<&Backend::ReadSourceState>("ReadSourceState", { "sourceId" }),
            Bind<&Backend::ReadNodeState>("ReadNodeState", { "nodeId" }),
            Bind<&Backend::ReadOutputState>("ReadOutputState", { "outputId" }),
            BindWaiting<&Backend::AssociateExternalSource>("AssociateExternalSource", { "sourceId", "connectionId", "pin" }),
            BindWaiting<&Backend::AssociateExternalOutput>("AssociateExternalOutput", { "outputId", "connectionId", "pin" }),
            BindWaiting<&Backend::ListConnectedDevices>("ListConnectedDevices", {}),
            BindWaiting<&Backend::RequestDevicePinReading>("RequestDevicePinReading", { "connectionId", "pin" }),
            BindWaiting<&Backend::AssociateClockSource>("AssociateClockSource", { "sourceId", "periodMs" }),
            BindWaiting<&Backend::SaveFileDialog>("SaveFileDialog", { "defaultFilename", "circuit" }),
            BindWaiting<&Backend::OpenFileDialog>("OpenFileDialog", {}),
        };
        std::ranges::sort(methods, {}, &BoundMethod::name);
        return methods;
    }();
    return table;
}

} // namespace

std::vector<std::string_view> BoundMethodNames()
{
    std::vector<std::string_view> names;
    for (auto const& method : BoundMethodTable())
        names.push_back(method.name);
    return names;
}

std::vector<ArgumentCount> BoundMethodArgumentCounts()
{
    std::vector<ArgumentCount> counts;
    for (auto const& method : BoundMethodTable())
        counts.push_back(method.arguments);
    return counts;
}

bool CallMayWait(std::int64_t index)
{
    auto const& table = BoundMethodTable();
    if (index < 0 || index >= static_cast<std::int64_t>(table.size()))
        return false;
    return table[static_cast<std::size_t>(index)].mayWait;
}

namespace {

// Finds the method, collects its arguments and hands them to its invoker, with the back end or without.
Result<std::string> DecodeAndInvoke(Backend* backend, std::int64_t index, std::string_view argumentsJson)
{
    auto const& table = BoundMethodTable();
    if (index < 0 || index >= static_cast<std::int64_t>(table.size())) {
        return Error {
            .kind = std::string(ErrorKind::UnknownCallIndex),
            .message = fmt::format("no bound method has the call index {}", index),
            .fields = { { "Index", index } },
        };
    }
    auto const& method = table[static_cast<std::size_t>(index)];
    ArgumentCollector arguments;
    if (!Json::sax_parse(argumentsJson, &arguments)) {
        return Error {
            .kind = std::string(ErrorKind::BadArguments),
            .message = fmt::format("{}: the arguments are not a JSON array", method.name),
        };
    }
    return method.invoke(backend, method, arguments.elements, argumentsJson);
}

} // namespace

Result<std::string> Dispatch(Backend& backend, std::int64_t index, std::string_view argumentsJson)
{
    return DecodeAndInvoke(&backend, index, argumentsJson);
}

Status CheckCallArguments(std::int64_t index, std::string_view argumentsJson)
{
    ZINTOREL_RETURN_IF_ERROR(DecodeAndInvoke(nullptr, index, argumentsJson));
    return {};
}

} // namespace zintorel::app

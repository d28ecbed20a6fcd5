// Arbitrary bytes as a page call: the first byte picks the bound method, the rest is its argument text. The
// dispatcher's decoding must never crash, must refuse every text that is no JSON array, and must refuse an
// array whose length the method does not take. The methods themselves do not run: most of them
// end the program on an id that names no element.

#include <backend/BackendErrors.h>
#include <backend/Dispatcher.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace zintorel::app;

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The number of elements of a JSON array text, or -1 when the text is no array; nlohmann's event parser,
// which does not recurse.
class TopLevelCounter final : public nlohmann::json_sax<nlohmann::json> {
public:
    long count { -1 };

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, string_t const&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(false); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const&) override { return false; }

private:
    bool Value()
    {
        if (depth == 1)
            ++count;
        return depth > 0;
    }
    bool Open(bool array)
    {
        if (depth == 0 && !array)
            return false;
        if (depth == 0)
            count = 0;
        else if (depth == 1)
            ++count;
        ++depth;
        return true;
    }
    bool Close()
    {
        --depth;
        return true;
    }

    long depth { 0 };
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // The argument counts by call index, as the methods' parameters give them.
    static auto const counts = BoundMethodArgumentCounts();
    Check(!counts.empty());
    if (size == 0)
        return 0;

    auto const index = static_cast<std::int64_t>(data[0] % counts.size());
    std::string_view const arguments(reinterpret_cast<char const*>(data + 1), size - 1);
    auto const checked = CheckCallArguments(index, arguments);

    TopLevelCounter counter;
    bool const isArray = nlohmann::json::sax_parse(arguments, &counter) && counter.count >= 0;
    auto const [required, most] = counts[static_cast<std::size_t>(index)];
    if (!isArray || counter.count > static_cast<long>(most) || counter.count < static_cast<long>(required))
        Check(checked.HasError() && checked.GetError().kind == ErrorKind::BadArguments);
    return 0;
}

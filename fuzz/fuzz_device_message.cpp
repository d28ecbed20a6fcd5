// Arbitrary bytes as one board message: the handler must never crash, and whatever it stores must be
// what the message announced.

#include <devicelink/ConnectionRegistry.h>
#include <devicelink/DeviceSocketHandler.h>
#include <devicelink/LinkProtocol.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace zintorel::devicelink;

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // A fresh registry with a single connection for each input means that whatever is stored below
    // came from this one message.
    auto registry = NewConnectionRegistry();
    auto handler = NewDeviceSocketHandler(registry, nullptr);
    auto id = registry->AddConnection(nullptr);
    std::string_view payload(reinterpret_cast<char const*>(data), size);

    handler->handleDeviceMessage(id, payload);

    auto metadata = registry->GetConnectionMetadata(id).Value();
    auto readings = registry->GetConnectionPinReadings(id).Value();
    auto text = TrimBlanks(payload);
    Check(metadata.size() <= 1 && readings.size() <= 1);
    Check(metadata.empty() || readings.empty());

    for (auto const& [key, value] : metadata) {
        Check(text.starts_with(MetadataPrefix));
        auto rest = text.substr(MetadataPrefix.size());
        // The colon test comes before the second substr, which would throw if its start lay past
        // the end of the text.
        Check(rest.starts_with(key) && rest.substr(key.size()).starts_with(':') && rest.substr(key.size() + 1).starts_with(value));
        Check(key.find(':') == std::string::npos && value.find(':') == std::string::npos);
        // The value must run to the end or to the next colon: with key "a" and value "b", "a:b:c"
        // leaves ":c" and passes, while "a:bc" leaves "c" and traps.
        auto after = rest.substr(key.size() + 1 + value.size());
        Check(after.empty() || after.front() == ':');
    }
    for (auto const& [pin, value] : readings) {
        Check(text.starts_with(ReadingPrefix));
        auto rest = text.substr(ReadingPrefix.size());
        auto colon = rest.find(':');
        Check(colon != std::string_view::npos);
        auto pinText = rest.substr(0, colon);
        Check(!pinText.empty() && pinText.find(' ') == std::string_view::npos);
        bool negative = false;
        if (pinText.front() == '+' || pinText.front() == '-') {
            negative = pinText.front() == '-';
            pinText.remove_prefix(1);
        }
        // One digit always stays, so "000" becomes "0" and matches pin 0, and "-007" becomes "7".
        while (pinText.size() > 1 && pinText.front() == '0')
            pinText.remove_prefix(1);
        auto expected = std::to_string(pin);
        // Digits are compared as text, so a pin number too long for the integer type cannot match
        // a wrapped value. Erasing the sign from the string also avoids negating the smallest
        // integer, which would overflow.
        if (pin < 0) {
            Check(negative);
            expected.erase(0, 1);
        }
        Check(pinText == expected);
        auto reading = rest.substr(colon + 1);
        // Without a second colon, find gives npos and substr takes the whole remainder.
        Check(reading.substr(0, reading.find(':')) == value);
    }
    return 0;
}

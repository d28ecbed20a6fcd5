/*
 * Ties sources and output readers of the circuit to pins on connected boards. The associate
 * methods record which pin belongs to which element, in lists guarded by `associationMutex`.
 * pollExternalSources carries pin readings into the linked sources, and pushExternalOutputs
 * carries output levels to the linked pins; both work from a copy of their list.
 */
#include <backend/Backend.h>

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <string_view>
#include <vector>

namespace zintorel::app {

namespace {

// Replaces the link of the element that `link` names, or sets the pin's mode on the board and adds the
// link. The caller holds `associationMutex`.
template<typename Link>
void Associate(std::vector<Link>& links, std::int64_t Link::*elementId, Link const& link, devicelink::ConnectionRegistry& deviceRegistry,
    std::string_view mode)
{
    // The member pointer serves as the search key, so one template handles both link types.
    // Linking an element that is already in the list overwrites its entry instead of adding a
    // second one.
    auto const found = std::ranges::find(links, link.*elementId, elementId);
    if (found != links.end()) {
        *found = link;
        return;
    }
    (void)deviceRegistry.SendCommand(link.connectionId, fmt::format("MODE {} {}", link.pin, mode));
    links.push_back(link);
}

} // namespace

void Backend::AssociateExternalSource(std::int64_t sourceId, std::int64_t connectionId, std::int64_t pin)
{
    // Held over both the search and the insertion; otherwise two calls for the same source could
    // each find no entry and both add one.
    std::lock_guard lock(associations.associationMutex);
    Associate(associations.externalSources, &ExternalSourceLink::sourceId,
        ExternalSourceLink { .sourceId = sourceId, .connectionId = connectionId, .pin = pin }, *deviceRegistry, "IN");
}

void Backend::AssociateExternalOutput(std::int64_t outputId, std::int64_t connectionId, std::int64_t pin)
{
    std::lock_guard lock(associations.associationMutex);
    Associate(associations.externalOutputs, &ExternalOutputLink::outputId,
        ExternalOutputLink { .outputId = outputId, .connectionId = connectionId, .pin = pin }, *deviceRegistry, "OUT");
}

void Backend::RequestDevicePinReading(std::int64_t connectionId, std::int64_t pin)
{
    (void)deviceRegistry->SendCommand(connectionId, fmt::format("READ {}", pin));
}

std::map<std::int64_t, devicelink::DeviceMetadata> Backend::ListConnectedDevices()
{
    std::map<std::int64_t, devicelink::DeviceMetadata> answer;
    for (auto const connectionId : deviceRegistry->ListConnectionIds()) {
        auto metadata = deviceRegistry->GetConnectionMetadata(connectionId);
        // A board that went away since the ids were listed is left out.
        if (metadata.HasValue())
            answer.emplace(connectionId, std::move(metadata).Value());
    }
    return answer;
}

void Backend::pollExternalSources()
{
    // Copied under the lock and then used without it, so the mutex is not held during device
    // traffic. A link changed after the copy takes effect at the next call.
    std::vector<ExternalSourceLink> links;
    {
        std::lock_guard lock(associations.associationMutex);
        links = associations.externalSources;
    }
    for (auto const& link : links) {
        RequestDevicePinReading(link.connectionId, link.pin);
        // Nothing here waits between the request and this look at the readings, so the value may
        // stem from an earlier request. A pin without a reading is skipped and its source keeps
        // its level.
        auto const readings = deviceRegistry->GetConnectionPinReadings(link.connectionId);
        if (readings.HasError())
            continue;
        auto const reading = readings.Value().find(link.pin);
        if (reading == readings.Value().end())
            continue;
        SetSourceState(link.sourceId, reading->second);
    }
}

void Backend::pushExternalOutputs()
{
    std::vector<ExternalOutputLink> links;
    {
        std::lock_guard lock(associations.associationMutex);
        links = associations.externalOutputs;
    }
    for (auto const& link : links) {
        auto const word = ReadOutputState(link.outputId);
        // An unknown level sends no command. Otherwise the word goes out as it is: pin 13 with the
        // word HIGH gives "WRITE 13 HIGH".
        if (word == "UNKNOWN")
            continue;
        (void)deviceRegistry->SendCommand(link.connectionId, fmt::format("WRITE {} {}", link.pin, word));
    }
}

} // namespace zintorel::app

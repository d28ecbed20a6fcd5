#include <backend/Backend.h>

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

namespace zintorel::app {

void Backend::AssociateExternalSource(std::int64_t sourceId, std::int64_t connectionId, std::int64_t pin)
{
    std::lock_guard lock(associations.associationMutex);
    auto& links = associations.externalSources;
    auto const found = std::ranges::find(links, sourceId, &ExternalSourceLink::sourceId);
    ExternalSourceLink const link { .sourceId = sourceId, .connectionId = connectionId, .pin = pin };
    if (found != links.end()) {
        *found = link;
        return;
    }
    (void)deviceRegistry->SendCommand(connectionId, fmt::format("MODE {} IN", pin));
    links.push_back(link);
}

void Backend::AssociateExternalOutput(std::int64_t outputId, std::int64_t connectionId, std::int64_t pin)
{
    std::lock_guard lock(associations.associationMutex);
    auto& links = associations.externalOutputs;
    auto const found = std::ranges::find(links, outputId, &ExternalOutputLink::outputId);
    ExternalOutputLink const link { .outputId = outputId, .connectionId = connectionId, .pin = pin };
    if (found != links.end()) {
        *found = link;
        return;
    }
    (void)deviceRegistry->SendCommand(connectionId, fmt::format("MODE {} OUT", pin));
    links.push_back(link);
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
    std::vector<ExternalSourceLink> links;
    {
        std::lock_guard lock(associations.associationMutex);
        links = associations.externalSources;
    }
    for (auto const& link : links) {
        RequestDevicePinReading(link.connectionId, link.pin);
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
        if (word == "UNKNOWN")
            continue;
        (void)deviceRegistry->SendCommand(link.connectionId, fmt::format("WRITE {} {}", link.pin, word));
    }
}

} // namespace zintorel::app

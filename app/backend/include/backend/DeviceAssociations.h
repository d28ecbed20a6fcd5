#pragma once

#include <backend/ClockLink.h>
#include <backend/ExternalOutputLink.h>
#include <backend/ExternalSourceLink.h>

#include <mutex>
#include <vector>

namespace zintorel::app {

// The back end's bindings of circuit elements to board pins and to pulse periods. The lists hold at most one
// link per element id, in the order in which ids were first associated, and only grow.
struct DeviceAssociations {
    std::vector<ExternalOutputLink> externalOutputs;
    std::vector<ExternalSourceLink> externalSources;
    std::vector<ClockLink> clockLinks;
    // Guards the three lists and every link in them. Taken before engineMutex and connectionMutex.
    std::mutex associationMutex;
};

} // namespace zintorel::app

#pragma once

#include <devicelink/ConnectionStore.h>
#include <devicelink/DeviceMetadata.h>
#include <devicelink/DeviceSocket.h>

#include <memory>

namespace zintorel::devicelink {

// One registered board connection, owned by the registry. The registry only writes on `socket`; the read
// loop that registered it reads from it and closes it.
struct DeviceConnection {
    std::shared_ptr<DeviceSocket> socket;
    DeviceMetadata metadata {};
    PinReadings pinReadings {};
};

} // namespace zintorel::devicelink

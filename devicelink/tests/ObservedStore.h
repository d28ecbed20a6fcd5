#pragma once

#include <devicelink/ConnectionRegistry.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zintorel::devicelink {

// A real registry that tells waiting tests when the handler changed it, so tests wait for the event
// itself rather than for a while.
class ObservedStore final : public ConnectionStore {
public:
    ConnectionId AddConnection(std::shared_ptr<DeviceSocket> socket) override
    {
        auto id = registry->AddConnection(std::move(socket));
        Changed();
        return id;
    }
    Result<std::shared_ptr<DeviceSocket>> GetConnection(ConnectionId id) const override { return registry->GetConnection(id); }
    Result<DeviceMetadata> GetConnectionMetadata(ConnectionId id) const override { return registry->GetConnectionMetadata(id); }
    Result<PinReadings> GetConnectionPinReadings(ConnectionId id) const override
    {
        return registry->GetConnectionPinReadings(id);
    }
    std::vector<ConnectionId> ListConnectionIds() const override { return registry->ListConnectionIds(); }
    void RemoveConnection(ConnectionId id) override
    {
        registry->RemoveConnection(id);
        Changed();
    }
    Status SetConnectionMetadata(ConnectionId id, std::string key, std::string value) override
    {
        auto result = registry->SetConnectionMetadata(id, std::move(key), std::move(value));
        Changed();
        return result;
    }
    Status SetConnectionPinReading(ConnectionId id, std::int64_t pin, std::string value) override
    {
        {
            std::unique_lock lock(gateMutex);
            gateChanged.wait(lock, [&] { return readingsAdmitted; });
        }
        auto result = registry->SetConnectionPinReading(id, pin, std::move(value));
        Changed();
        return result;
    }

    // Waits until the condition holds, checking it after every change; false when the bound ran out.
    template<typename Condition>
    bool WaitUntil(Condition condition, std::chrono::seconds bound = std::chrono::seconds { 20 })
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, bound, condition);
    }

    // While closed, readings wait before they are stored: the read loop stalls as a slow store would.
    void AdmitReadings(bool admitted)
    {
        {
            std::lock_guard lock(gateMutex);
            readingsAdmitted = admitted;
        }
        gateChanged.notify_all();
    }

    std::shared_ptr<ConnectionRegistry> registry { NewConnectionRegistry() };

private:
    void Changed()
    {
        {
            std::lock_guard lock(mutex);
        }
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool readingsAdmitted { true };
};

} // namespace zintorel::devicelink

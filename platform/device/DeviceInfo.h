// What the game may know about the machine it runs on: memory size, model and name.
// The model is the machine's own identification (the DMI product name on Linux), so a
// remote configuration can single out a kind of machine.
#pragma once

#include <string>

namespace bp {

class DeviceInfo {
  public:
    virtual ~DeviceInfo() = default;
    virtual int systemMemoryMB() = 0;
    virtual std::string deviceModel() = 0;
    virtual std::string deviceName() = 0;
};

// Reads the system: sysinfo for memory, /sys/class/dmi/id/product_name for the model
// (the file's first line, trimmed; "Unknown" when the file is missing or empty), the
// host name for the name.
class SystemDeviceInfo final : public DeviceInfo {
  public:
    explicit SystemDeviceInfo(std::string dmiProductFile = "/sys/class/dmi/id/product_name")
        : dmiFile_(std::move(dmiProductFile)) {}
    int systemMemoryMB() override;
    std::string deviceModel() override;
    std::string deviceName() override;

  private:
    std::string dmiFile_;
};

// Fixed answers for tests.
class FixedDeviceInfo final : public DeviceInfo {
  public:
    int memoryMB = 4096;
    std::string model = "Test Machine", name = "test-host";
    int systemMemoryMB() override { return memoryMB; }
    std::string deviceModel() override { return model; }
    std::string deviceName() override { return name; }
};

}  // namespace bp

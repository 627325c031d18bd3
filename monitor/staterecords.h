#pragma once

#include "joystickdevices.h"
#include "joystickmapping.h"
#include "joystickrecords.h"

#include <array>
#include <cstdint>
#include <optional>

// The main window's records of a device layer's devices, made from what
// the layer tells of each: its description mapped onto the records once
// per device, and again when it takes in new axis values (JoystickMapping),
// its state as of the last read. A read that
// failed while the device stayed makes the position ReadFailed until the
// next read. Asking reads nothing.
class StateRecords final : public JoystickRecords
{
public:
    explicit StateRecords(JoystickDevices &devices) : m_devices(devices) {}

    int read(std::uint32_t id) override;
    JoystickStatus capabilities(std::uint32_t id, JoystickCapabilities *capabilities) override;
    JoystickStatus position(std::uint32_t id, JoystickPosition *position) override;

private:
    struct Device {
        std::uint64_t serial = 0;
        std::uint64_t axesTaken = 0;
        std::optional<JoystickMapping> mapping;
        int readError = 0;
    };
    // The mapping of the device at id now, or nullptr when there is none.
    const JoystickMapping *mapping(std::uint32_t id);

    JoystickDevices &m_devices;
    std::array<Device, JoystickDevices::IdCount> m_ids;
};

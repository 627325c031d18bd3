/*
 * Answers queries from a cache per id in front of the device layer. read keeps the error of the
 * last read for position to check, and both queries go through mapping, which rebuilds its entry
 * when the device's serial or its count of axis values taken has changed.
 */
#include "staterecords.h"

#include <cerrno>

int StateRecords::read(std::uint32_t id)
{
    const int rc = m_devices.readNow(id);
    // A missing device is left to the Unplugged answer, so -ENODEV is not kept as a read error.
    if (id < JoystickDevices::IdCount)
        m_ids[id].readError = rc < 0 && rc != -ENODEV ? rc : 0;
    return rc;
}

// Indexes m_ids unchecked, so callers test id first.
const JoystickMapping *StateRecords::mapping(std::uint32_t id)
{
    Device &d = m_ids[id];
    const std::uint64_t serial = m_devices.serial(id);
    if (serial == 0)
        return nullptr;
    const std::uint64_t axesTaken = m_devices.axesTaken(id);
    if (serial != d.serial || axesTaken != d.axesTaken || !d.mapping) {
        JoystickDevices::Info info;
        // On failure the stored serial and count stay as they were, so the next call compares
        // afresh.
        if (!m_devices.describe(id, &info))
            return nullptr;
        d.mapping.emplace(info.description);
        d.serial = serial;
        d.axesTaken = axesTaken;
    }
    return &*d.mapping;
}

JoystickStatus StateRecords::capabilities(std::uint32_t id, JoystickCapabilities *capabilities)
{
    if (!capabilities || id >= JoystickDevices::IdCount)
        return JoystickStatus::BadArgument;
    const JoystickMapping *map = mapping(id);
    if (!map)
        return JoystickStatus::Unplugged;
    *capabilities = map->capabilities();
    return JoystickStatus::Ok;
}

JoystickStatus StateRecords::position(std::uint32_t id, JoystickPosition *position)
{
    if (!position || id >= JoystickDevices::IdCount)
        return JoystickStatus::BadArgument;
    const JoystickMapping *map = mapping(id);
    const InputValues *state = m_devices.state(id);
    if (!map || !state)
        return JoystickStatus::Unplugged;
    // Tested after the Unplugged cases, so that answer wins over a kept read error.
    if (m_ids[id].readError != 0)
        return JoystickStatus::ReadFailed;
    map->fillPosition(*state, *position);
    return JoystickStatus::Ok;
}

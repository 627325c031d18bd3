#pragma once

#include "calibrationoutcome.h"
#include "devicedescription.h"

#include <string>
#include <vector>

// Writes a device's axis values (range, fuzz, flat, resolution) into the
// kernel through libevdev (EVIOCSABS), where every program reading the
// device finds them until it is unplugged. Each write opens a descriptor of
// its own, read-only as the kernel needs no more, checks that the node
// still holds the device first seen there, and closes it again: the
// readers' descriptors are never used, and nothing is written but on
// apply() and revert().
//
// It keeps the values the device had when Quivermark first saw it, so that
// revert() can put them back whatever was applied since.
class CalibrationWriter
{
public:
    // firstSeen: the device at devnode as the device layer first read it.
    CalibrationWriter(std::string devnode, DeviceDescription firstSeen);

    const std::string &devnode() const { return m_devnode; }
    const DeviceDescription &firstSeen() const { return m_firstSeen; }

    // Sets each axis (by its code, one the device has) to the values
    // given, leaving the others alone. When the node refuses one, the axes
    // set before it get their values back, so a refusal changes nothing.
    CalibrationOutcome apply(const std::vector<DeviceDescription::Axis> &axes) const;
    // Puts back the first-seen values of every axis that has others now.
    CalibrationOutcome revert() const;
    // The values the node holds now, for every first-seen axis.
    CalibrationOutcome present(std::vector<DeviceDescription::Axis> *axes) const;

private:
    class Node;

    std::string m_devnode;
    DeviceDescription m_firstSeen;
};

#pragma once

#include "recording.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class InputValues;
struct input_event;

// Writes a device's description and its events in the evemu format as
// evemu-record 1.3 does, so that evemu's tools and EvemuReader both take
// the file:
//   "# EVEMU 1.3", "# Kernel: ...", the device's name and ids, the
//   capability list ("# Event type 3 (EV_ABS)", "# Event code 0 (ABS_X)",
//   "# Value 512" and the axis's range), the properties;
//   N:, I:, P: (8 bytes a line), B: for every event type (8 bytes a line,
//   12 lines for the keys), A: for every axis;
//   then "E: SECONDS.MICROS TYPE CODE VALUE" lines, timed from the first
//   event written (or the origin set): microseconds in 6 digits, type and
//   code in 4 hex digits, the value as %04d, and a tab and a comment
//   naming the event (or the time since the last report).
// Line breaks in the name become spaces: the format has no escape.
// Write errors show in the stream's state.
class EvemuWriter
{
public:
    explicit EvemuWriter(std::ostream &out) : m_out(out) {}

    // The release of the running kernel (uname -r), as the header names it.
    static std::string runningKernel();
    // The kernel the header names (by default the running one).
    void setKernel(std::string release) { m_kernel = std::move(release); }
    // Times are written from us on; by default from the first event
    // written.
    void setOrigin(std::int64_t us) { m_origin = us; }

    // The header and the description. atStart gives each axis's value for
    // the capability list; otherCodes are the device's codes of the types
    // other than keys and axes (MSC_SCAN, ...), to which the description's
    // force feedback adds its EV_FF codes. Codes beyond the kernel's
    // ranges are left out.
    void writeDescription(const DeviceDescription &device, const InputValues &atStart,
                          const std::vector<Recording::Code> &otherCodes = {});
    // One event, at us microseconds (an event before the origin is written
    // at a negative time, "E: -0.000300 ..."). An event the description
    // does not declare is left out, as a reader of the file would refuse
    // it; returns whether it was written.
    bool writeEvent(std::int64_t us, unsigned type, unsigned code, int value);
    bool writeEvent(const input_event &event);

    // A whole recording, timed from its earliest event, its axes' start
    // values in the header.
    static std::string text(const Recording &recording, const std::string &kernel = runningKernel());

private:
    std::ostream &m_out;
    std::string m_kernel = runningKernel();
    // What the file declares: the writer's own check of what it may write.
    Recording m_declared;
    std::optional<std::int64_t> m_origin;
    std::optional<std::int64_t> m_lastReport;
};

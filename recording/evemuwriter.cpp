/*
 * Turns a device description and a run of input events into evemu text on a stream.
 * writeDescription first reduces the device to a checked copy in m_declared and writes the header,
 * bitmasks and axis lines from it. It has to run before writeEvent, which tests its events against
 * that same copy. m_origin and m_lastReport carry the timing from one event to the next. text()
 * runs the whole sequence over a recording held in memory.
 */
#include "evemuwriter.h"

#include "evemureader.h"
#include "eventcodename.h"
#include "inputvalues.h"

#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <sys/utsname.h>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <sstream>

namespace {

// snprintf cuts the result at 127 characters, so the device name, which may be longer, goes
// straight to the stream instead.
std::string printed(const char *pattern, auto... args)
{
    char text[128];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// The description as the file will hold it: axes and keys in code order,
// once each, within the kernel's ranges.
Recording declared(const DeviceDescription &device, const std::vector<Recording::Code> &otherCodes)
{
    Recording r;
    DeviceDescription &d = r.description;
    d.name = device.name.substr(0, EvemuReader::MaxNameLength);
    std::replace(d.name.begin(), d.name.end(), '\n', ' ');
    std::replace(d.name.begin(), d.name.end(), '\r', ' ');
    d.id = device.id;
    // The first entry for a code wins; later ones with the same code are dropped.
    for (const DeviceDescription::Axis &axis : device.axes)
        if (axis.code <= ABS_MAX && !d.axis(axis.code))
            d.axes.push_back(axis);
    std::sort(d.axes.begin(), d.axes.end(), [](const auto &a, const auto &b) { return a.code < b.code; });
    for (unsigned code : device.keys)
        if (code <= KEY_MAX)
            d.keys.push_back(code);
    for (unsigned property : device.properties)
        if (property <= INPUT_PROP_MAX)
            d.properties.push_back(property);
    // std::unique removes only neighbouring duplicates, so the sort has to come first: 30, 1, 30
    // becomes 1, 30, 30 and then 1, 30.
    for (auto *codes : {&d.keys, &d.properties}) {
        std::sort(codes->begin(), codes->end());
        codes->erase(std::unique(codes->begin(), codes->end()), codes->end());
    }
    // Keys and axes come from the description, and writeDescription builds EV_SYN's mask itself,
    // so those types are skipped. The type and code limits keep the later indexing of bits in
    // range.
    for (const Recording::Code &c : otherCodes)
        if (c.type != EV_SYN && c.type != EV_KEY && c.type != EV_ABS && c.type <= EV_MAX && c.code <= Recording::lastCode(c.type))
            r.otherCodes.push_back(c);
    // The format keeps force feedback as EV_FF's codes, like any other type.
    for (unsigned code : device.forceFeedback)
        if (code <= FF_MAX)
            r.otherCodes.push_back({EV_FF, static_cast<std::uint16_t>(code)});
    // An EV_FF code may come from both otherCodes and forceFeedback; this leaves it in once.
    std::sort(r.otherCodes.begin(), r.otherCodes.end());
    r.otherCodes.erase(std::unique(r.otherCodes.begin(), r.otherCodes.end()), r.otherCodes.end());
    return r;
}

} // namespace

std::string EvemuWriter::runningKernel()
{
    utsname name{};
    return uname(&name) == 0 ? name.release : "unknown";
}

void EvemuWriter::writeDescription(const DeviceDescription &device, const InputValues &atStart,
                                   const std::vector<Recording::Code> &otherCodes)
{
    m_declared = declared(device, otherCodes);
    const DeviceDescription &d = m_declared.description;

    // Every type's codes, B: 00 holding the types.
    std::bitset<KEY_CNT> bits[EV_CNT];
    for (unsigned code : d.keys)
        bits[EV_KEY].set(code);
    for (const DeviceDescription::Axis &axis : d.axes)
        bits[EV_ABS].set(axis.code);
    for (const Recording::Code &c : m_declared.otherCodes)
        bits[c.type].set(c.code);
    bits[EV_SYN].set(EV_SYN);
    // A type is listed only if it has a code. With just keys and axes, bits 0, 1 and 3 are set, so
    // the first byte of B: 00 is 0b.
    for (unsigned type = 1; type <= EV_MAX; ++type)
        if (bits[type].any())
            bits[EV_SYN].set(type);

    std::ostream &out = m_out;
    out << "# EVEMU 1.3\n";
    out << "# Kernel: " << m_kernel << "\n";
    out << "# Input device name: \"" << d.name << "\"\n";
    // The # flag adds 0x and counts it in the width: 3 prints as 0x03 and 0x46d in full, but 0
    // prints as 0000.
    out << printed("# Input device ID: bus %#04x vendor %#04x product %#04x version %#04x\n", d.id.bustype,
                  d.id.vendor, d.id.product, d.id.version);
    out << "# Supported events:\n";
    for (unsigned type = 0; type <= EV_MAX; ++type) {
        if (!bits[EV_SYN].test(type))
            continue;
        out << "#   Event type " << type << " (" << eventTypeName(type) << ")\n";
        // bits[EV_SYN] holds event types, not SYN codes, so the loop below would list the wrong
        // thing for it; a fixed list is used instead.
        if (type == EV_SYN) {
            for (unsigned code : {SYN_REPORT, SYN_CONFIG, SYN_MT_REPORT, SYN_DROPPED})
                out << "#     Event code " << code << " (" << eventCodeName(type, code) << ")\n";
            continue;
        }
        for (int code = 0; code <= Recording::lastCode(type); ++code) {
            if (!bits[type].test(static_cast<std::size_t>(code)))
                continue;
            out << "#     Event code " << code << " (" << eventCodeName(type, static_cast<unsigned>(code)) << ")\n";
            if (type != EV_ABS)
                continue;
            // The lookup finds an axis because bits[EV_ABS] was filled from d.axes alone.
            const DeviceDescription::Axis &axis = *d.axis(static_cast<unsigned>(code));
            out << printed("#       Value      %6d\n", atStart.absValue(axis.code));
            out << printed("#       Min        %6d\n", axis.minimum);
            out << printed("#       Max        %6d\n", axis.maximum);
            out << printed("#       Fuzz       %6d\n", axis.fuzz);
            out << printed("#       Flat       %6d\n", axis.flat);
            out << printed("#       Resolution %6d\n", axis.resolution);
        }
    }
    out << "# Properties:\n";
    for (unsigned property : d.properties) {
        // libevdev returns null for a property it has no name for, and a null pointer must not be
        // streamed as text.
        const char *name = libevdev_property_get_name(property);
        out << "#   Property  type " << property << " (" << (name ? name : "unknown") << ")\n";
    }

    out << "N: " << d.name << "\n";
    out << printed("I: %04x %04x %04x %04x\n", d.id.bustype, d.id.vendor, d.id.product, d.id.version);
    std::bitset<64> properties;
    for (unsigned property : d.properties)
        properties.set(property);
    out << "P:";
    // The lowest bits come first: property 1 alone gives 02 in the first byte.
    for (int byte = 0; byte < 8; ++byte)
        out << printed(" %02x", static_cast<unsigned>((properties >> (byte * 8)).to_ulong() & 0xff));
    out << "\n";
    // Types without codes get lines of zeros too, which EvemuReader's format does not count as
    // declaring the type.
    for (unsigned type = 0; type <= EV_MAX; ++type) {
        // Whole lines of 8 bytes, as many as the type's codes fill.
        const int bytes = std::max(8, (Recording::lastCode(type) + 1 + 63) / 64 * 8);
        // A last code of 767 gives (767 + 64) / 64 * 8 = 96 bytes, so 12 lines; std::max
        // guarantees at least one line.
        for (int line = 0; line < bytes / 8; ++line) {
            out << printed("B: %02x", type);
            for (int byte = line * 8; byte < line * 8 + 8; ++byte) {
                unsigned value = 0;
                // Code n is bit n % 8 of byte n / 8: code 30 sets bit 6 of byte 3, which prints as
                // 40.
                for (int bit = 0; bit < 8; ++bit)
                    if (bits[type].test(static_cast<std::size_t>(byte * 8 + bit)))
                        value |= 1u << bit;
                out << printed(" %02x", value);
            }
            out << "\n";
        }
    }
    for (const DeviceDescription::Axis &axis : d.axes)
        out << printed("A: %02x %d %d %d %d %d\n", axis.code, axis.minimum, axis.maximum, axis.fuzz, axis.flat,
                      axis.resolution);
    out << "################################\n"
           "#      Waiting for events      #\n"
           "################################\n";
}

bool EvemuWriter::writeEvent(std::int64_t us, unsigned type, unsigned code, int value)
{
    // This check comes before the origin is set, so an event that is left out cannot become time
    // zero.
    if (!m_declared.declares(type, code))
        return false;
    if (!m_origin)
        m_origin = us;
    // A time before the origin (the clock went back) is written as it came,
    // with a minus sign: evemu's own times are never negative, so there is
    // no form of its own for it, and the reader decides what it makes of it.
    const std::int64_t t = us - *m_origin;
    // The sign is printed apart from the digits because -300 / 1000000 is 0 and would lose it;
    // -300 becomes -0.000300. Negating as unsigned also holds for the smallest 64-bit value, which
    // has no positive counterpart.
    const unsigned long long magnitude = t < 0 ? 0ull - static_cast<unsigned long long>(t)
                                               : static_cast<unsigned long long>(t);
    m_out << printed("E: %s%llu.%06llu %04x %04x %04d\t", t < 0 ? "-" : "", magnitude / 1000000, magnitude % 1000000,
                    type, code, value);
    if (type == EV_SYN && code == SYN_REPORT) {
        // Whole milliseconds since the last report, rounded towards zero: 7999 microseconds print
        // as +7ms. The first report prints +0ms, and a clock set back gives a negative number.
        const std::int64_t since = m_lastReport ? (t - *m_lastReport) / 1000 : 0;
        m_out << printed("# ------------ SYN_REPORT (0) ---------- %+lldms\n", static_cast<long long>(since));
        m_lastReport = t;
    } else {
        m_out << printed("# %s / %-20s %d\n", eventTypeName(type).c_str(), eventCodeName(type, code).c_str(), value);
    }
    return true;
}

bool EvemuWriter::writeEvent(const input_event &event)
{
    // The seconds are widened before multiplying, so a 32-bit seconds field cannot overflow.
    return writeEvent(std::int64_t(event.input_event_sec) * 1000000 + event.input_event_usec, event.type, event.code,
                      event.value);
}

std::string EvemuWriter::text(const Recording &recording, const std::string &kernel)
{
    std::ostringstream out;
    EvemuWriter writer(out);
    writer.setKernel(kernel);
    if (!recording.events.empty()) {
        // Times may go backwards, so the smallest one is the origin, not the first: events at 500
        // and 200 are written at 0.000300 and 0.000000. An empty recording has no minimum to
        // dereference, hence the check.
        const auto earliest = std::min_element(recording.events.begin(), recording.events.end(),
                                               [](const auto &a, const auto &b) { return a.us < b.us; });
        writer.setOrigin(earliest->us);
    }
    writer.writeDescription(recording.description, recording.startState(), recording.otherCodes);
    for (const Recording::Event &e : recording.events)
        writer.writeEvent(e.us, e.type, e.code, e.value);
    return out.str();
}

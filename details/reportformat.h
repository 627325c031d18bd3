#pragma once

#include "inputevent.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

struct DeviceDescription;
struct DetailsSnapshot;
struct NodeStatus;

// The details as text for people (Copy and --report) and as one JSON
// object (--report --json; the README lists its fields). Device-supplied
// strings stay plain text: control characters are shown as U+FFFD.
namespace ReportFormat {

QString text(const DetailsSnapshot &report);
// The "Not readable" part of the text on its own.
QString notReadable(const std::vector<NodeStatus> &nodes);
// Its lines below the heading: each node with the reason, then the fix.
QStringList notReadableLines(const std::vector<NodeStatus> &nodes);
QByteArray json(const DetailsSnapshot &report);

// The force feedback a device declares, in the kernel's names: "FF_RUMBLE,
// FF_PERIODIC (FF_SINE), FF_GAIN; room for 16 effects", or "none".
QString forceFeedback(const DeviceDescription &description);

// An interval in milliseconds, or "-" when there is none.
QString milliseconds(const std::optional<Micros> &us);

// A device-supplied string, fit for one line of text.
QString plain(const std::string &deviceString);

} // namespace ReportFormat

#pragma once

#include <QString>

struct DetailsSnapshot;

// Who the device is, as people read it: what the details window shows
// beside its captions and the text report prints beside its labels.
// Strings from the device are plain text; ids are in hex as lsusb shows
// them.
struct DeviceIdentity {
    QString name;
    QString node;
    QString bus;
    QString vendorProduct; // "046d:c215"
    QString version;
    QString phys;   // "(none)" when the device gives none
    QString uniq;   // "(none)" when the device gives none
    QString driver; // "(none)" when unknown
    QString udev;   // "joystick, key"; "(nothing)" when udev says nothing
    QString recording; // the file, when the device is a recording; empty otherwise
    QString forceFeedback; // what it declares, as ReportFormat::forceFeedback() says; "none"

    static DeviceIdentity from(const DetailsSnapshot &snapshot);

    // An id or version as 4 hex digits.
    static QString hex4(unsigned value);

    bool operator==(const DeviceIdentity &) const = default;
};

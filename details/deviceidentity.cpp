/*
 * Turns a snapshot into display strings in a single pass. Texts from the device go through
 * ReportFormat::plain(), ids become hex, and phys, uniq, driver and the udev kinds get a word in
 * parentheses when there is nothing to show. Nothing is kept between calls.
 */
#include "deviceidentity.h"

#include "detailssnapshot.h"
#include "recordedjoysticks.h"
#include "reportformat.h"

#include <QStringList>

namespace {

QString orNone(const std::string &s)
{
    return s.empty() ? QStringLiteral("(none)") : ReportFormat::plain(s);
}

} // namespace

DeviceIdentity DeviceIdentity::from(const DetailsSnapshot &r)
{
    const DeviceDescription &d = r.info.description;
    QStringList kinds;
    for (const std::string &kind : r.info.udevKinds)
        kinds << QString::fromStdString(kind);
    DeviceIdentity id;
    id.name = ReportFormat::plain(d.name);
    id.node = ReportFormat::plain(r.info.devnode);
    id.bus = QString::fromStdString(DeviceDescription::busName(d.id.bustype));
    id.vendorProduct = hex4(d.id.vendor) + QLatin1Char(':') + hex4(d.id.product);
    id.version = hex4(d.id.version);
    id.phys = orNone(d.phys);
    id.uniq = orNone(d.uniq);
    // Only for display: the test for a recording compares the raw driver string, which orNone()
    // has not touched.
    id.driver = orNone(r.info.driver);
    // A replayed recording's driver says so, and its node is the file.
    if (r.info.driver == RecordedJoysticks::DriverName)
        id.recording = id.node;
    id.udev = kinds.isEmpty() ? QStringLiteral("(nothing)") : kinds.join(QStringLiteral(", "));
    id.forceFeedback = ReportFormat::forceFeedback(d);
    // What the recorded device declared: the file has no motor to play it.
    if (!id.recording.isEmpty() && !d.forceFeedback.empty())
        id.forceFeedback += QStringLiteral("; as recorded, a replay plays none");
    return id;
}

QString DeviceIdentity::hex4(unsigned value)
{
    // Four is the least width, not a limit: 0x46d becomes "046d", while a value above 0xffff would
    // keep its extra digits.
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

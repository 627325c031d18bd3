#include "reportcommand.h"

#include "devicewatch.h"
#include "recordedjoysticks.h"
#include "reportformat.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <optional>
#include <ostream>

namespace {

int noDevice(DeviceWatch &watch, std::uint32_t id, std::ostream &err)
{
    err << "quivermark: ID " << id << " holds no readable joystick.\n";
    const DetailsSnapshot none = watch.snapshot();
    if (!none.unreadable.empty())
        err << ReportFormat::notReadable(none.unreadable).toStdString();
    return 1;
}

} // namespace

int runReport(JoystickDevices &devices, std::uint32_t id, double seconds, bool json, std::ostream &out, std::ostream &err)
{
    QElapsedTimer clock;
    clock.start();
    DeviceWatch watch(devices);
    // The devices were opened for this report.
    watch.setCountsWhatWaited(true);
    watch.setId(id);
    watch.setChecksWanted(true);
    watch.setActive(true);
    if (!watch.present())
        return noDevice(watch, id, err);

    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The report ends when its device leaves, however the watch learns it
    // (a failed read, or udev's word). A device at the ID afterwards, even
    // the same one plugged in again, is another device: its figures never
    // join the report.
    std::optional<double> leftAfter;
    QObject::connect(&watch, &DeviceWatch::deviceChanged, &loop, [&] {
        if (!leftAfter)
            leftAfter = double(clock.elapsed()) / 1000.0;
        loop.quit();
    });
    // Hot-plug news arrive only when asked for.
    QTimer follow;
    QObject::connect(&follow, &QTimer::timeout, &watch, [&] { watch.follow(); });
    end.start(static_cast<int>(seconds * 1000));
    follow.start(500);
    loop.exec();
    if (!leftAfter)
        watch.follow();

    DetailsSnapshot report = leftAfter ? watch.departedSnapshot() : watch.snapshot();
    report.leftAfterSeconds = leftAfter;
    if (json)
        out << ReportFormat::json(report).toStdString();
    else
        out << ReportFormat::text(report).toStdString();
    out.flush();
    if (leftAfter) {
        err << "quivermark: the joystick at ID " << id << " left while it was read.\n";
        return 1;
    }
    return 0;
}

int runRecordedReport(RecordedJoysticks &replay, std::uint32_t id, std::optional<double> seconds, bool json,
                      std::ostream &out, std::ostream &err)
{
    DeviceWatch watch(replay);
    watch.setRecorded(true);
    watch.setId(id);
    // The same report as a live device's, checks included.
    watch.setChecksWanted(true);
    watch.setActive(true);
    if (!watch.present())
        return noDevice(watch, id, err);

    std::optional<std::int64_t> span;
    if (seconds)
        span = static_cast<std::int64_t>(*seconds * 1e6 + 0.5);
    replay.fastForward(span);
    // The time after the last event is part of the report too: a device
    // at rest sends nothing.
    if (span)
        if (const std::optional<std::int64_t> end = replay.stampAt(*span))
            watch.advanceTo(*end);

    const DetailsSnapshot report = watch.snapshot();
    if (json)
        out << ReportFormat::json(report).toStdString();
    else
        out << ReportFormat::text(report).toStdString();
    out.flush();
    return 0;
}

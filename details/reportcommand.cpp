#include "reportcommand.h"

#include "devicewatch.h"
#include "reportformat.h"

#include <QEventLoop>
#include <QTimer>

#include <ostream>

int runReport(JoystickDevices &devices, std::uint32_t id, double seconds, bool json, std::ostream &out, std::ostream &err)
{
    DeviceWatch watch(devices);
    watch.setId(id);
    watch.setActive(true);
    if (!watch.present()) {
        err << "quivermark: ID " << id << " holds no readable joystick.\n";
        const DeviceReport none = watch.report();
        if (!none.unreadable.empty())
            err << ReportFormat::notReadable(none.unreadable).toStdString();
        return 1;
    }

    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Hot-plug news arrive only when asked for.
    QTimer follow;
    QObject::connect(&follow, &QTimer::timeout, &loop, [&] {
        if (watch.follow())
            loop.quit();
    });
    end.start(static_cast<int>(seconds * 1000));
    follow.start(500);
    loop.exec();

    watch.follow();
    if (!watch.present()) {
        err << "quivermark: the joystick at ID " << id << " left while it was read.\n";
        return 1;
    }
    const DeviceReport report = watch.report();
    if (json)
        out << ReportFormat::json(report).toStdString();
    else
        out << ReportFormat::text(report).toStdString();
    out.flush();
    return 0;
}

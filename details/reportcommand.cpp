#include "reportcommand.h"

#include "devicewatch.h"
#include "reportformat.h"

#include <QEventLoop>
#include <QTimer>

int runReport(DeviceTap &tap, std::uint32_t id, double seconds, bool json, std::FILE *out, std::FILE *err)
{
    DeviceWatch watch(tap);
    watch.setId(id);
    watch.setActive(true);
    if (!watch.present()) {
        std::fprintf(err, "quivermark: ID %u holds no readable joystick.\n", id);
        const std::vector<NodeProblem> problems = watch.report().unreadable;
        if (!problems.empty())
            std::fputs(ReportFormat::notReadable(problems).toUtf8().constData(), err);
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
        std::fprintf(err, "quivermark: the joystick at ID %u left while it was read.\n", id);
        return 1;
    }
    const DeviceReport report = watch.report();
    if (json)
        std::fputs(ReportFormat::json(report).constData(), out);
    else
        std::fputs(ReportFormat::text(report).toUtf8().constData(), out);
    std::fflush(out);
    return 0;
}

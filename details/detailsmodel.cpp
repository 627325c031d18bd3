/*
 * Turns one snapshot into ready texts, button cells and table rows for the window to show.
 * Identity, report figures and reset time depend on a present device, the checks on whether the
 * snapshot carries them; axes, buttons and unreadable nodes are taken over either way.
 */
#include "detailsmodel.h"

#include "checksformat.h"
#include "detailssnapshot.h"
#include "reportformat.h"

void DetailsModel::update(const DetailsSnapshot &r)
{
    if (r.present) {
        m_identity = DeviceIdentity::from(r);
        m_status = QStringLiteral("ID %1: %2").arg(r.id).arg(m_identity.name);
        const ReportStats::Figures &f = r.reports;
        // Filled by position: the order must follow the fields of Reports, which are all strings,
        // so a swapped pair would still compile.
        m_reports = {QString::number(f.reportsPerSecond), ReportFormat::milliseconds(f.intervalP50),
                     ReportFormat::milliseconds(f.intervalP99), QString::number(f.reports), QString::number(f.lost),
                     QString::number(f.pauses),   ReportFormat::milliseconds(f.longestPause),
                     QString::number(f.clockSteps)};
        m_sinceReset = QStringLiteral("Since reset: %1 s").arg(r.seconds, 0, 'f', 1);
    } else {
        m_identity = {};
        m_status = QStringLiteral("ID %1 holds no readable device.").arg(r.id);
        m_reports = {};
        m_sinceReset.clear();
    }

    m_axes.setAxes(r.axes);

    if (r.checks) {
        m_checks.setLines(ChecksFormat::lines(*r.checks));
        m_polling = r.checks->polling;
    } else {
        // Resets the table if it had rows; an already empty one emits nothing.
        m_checks.setLines({});
        m_polling.reset();
    }

    m_buttons.clear();
    m_buttons.reserve(r.buttons.size());
    for (const DetailsSnapshot::Button &b : r.buttons)
        m_buttons.push_back(
            {QString::fromStdString(b.name), b.figures.down, b.figures.presses, b.figures.shortPresses});

    m_notReadable = r.unreadable.empty() ? QStringLiteral("none")
                                         : ReportFormat::notReadableLines(r.unreadable).join(QLatin1Char('\n'));
}

/*
 * Renders one DetailsSnapshot in two ways: as aligned text for people and as a JSON object for
 * programs. The text is built from top to bottom, with identity lines, report figures, axes,
 * buttons and checks passing through the small layout helpers, while the JSON takes the raw
 * figures straight from the snapshot. Both end with the nodes that could not be read, whether or
 * not a device is present. Nothing is kept between calls, so the same snapshot can be rendered in
 * either form and in any order.
 */
#include "reportformat.h"

#include "axestablemodel.h"
#include "checksformat.h"
#include "deviceidentity.h"
#include "detailssnapshot.h"
#include "devicetext.h"
#include "eventcodename.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPair>
#include <QStringList>

#include <linux/input.h>

#include <algorithm>
#include <cmath>

namespace ReportFormat {
namespace {

// Columns: the first left-aligned, the others right-aligned, two blanks
// between them.
QString table(const QList<QStringList> &rows)
{
    // Two passes are needed: the padding depends on the widest cell of a column, which is known
    // only after the last row. Widths grow on demand, so rows may differ in length.
    QList<int> widths;
    for (const QStringList &row : rows)
        for (int c = 0; c < row.size(); ++c) {
            if (c >= widths.size())
                widths << 0;
            widths[c] = std::max<int>(widths[c], int(row[c].size()));
        }
    QString out;
    for (const QStringList &row : rows) {
        QString line;
        for (int c = 0; c < row.size(); ++c) {
            if (c == 0)
                line += row[c].leftJustified(widths[c]);
            else
                line += QStringLiteral("  ") + row[c].rightJustified(widths[c]);
        }
        // Trimming cuts blanks at both ends of the line, so a row's first cell must not be empty,
        // or its other columns would move left.
        out += line.trimmed() + QLatin1Char('\n');
    }
    return out;
}

// "Label:" and value lines, the values lined up.
QString fields(const QList<QPair<QString, QString>> &pairs)
{
    // The width counts the colon, and the padding below adds one blank. With "Vendor:product" (14
    // characters) as the longest label, width is 15 and each value starts after 16 characters.
    int width = 0;
    for (const auto &[label, value] : pairs)
        width = std::max<int>(width, int(label.size()) + 1);
    QString out;
    for (const auto &[label, value] : pairs)
        out += (label + QLatin1Char(':')).leftJustified(width + 1) + value + QLatin1Char('\n');
    return out;
}

// A missing interval becomes null, so that a reader can tell it from a measured 0.
QJsonValue micros(const std::optional<Micros> &us)
{
    return us ? QJsonValue(qint64(*us)) : QJsonValue(QJsonValue::Null);
}

// The "fix" key is written even when there is no fix, as an empty string, whereas the text leaves
// that line out.
QJsonArray unreadableJson(const std::vector<NodeStatus> &nodes)
{
    QJsonArray list;
    for (const NodeStatus &node : nodes)
        list.append(QJsonObject{{"node", plain(node.devnode)},
                                {"name", plain(node.name)},
                                {"reason", QString::fromStdString(node.reason())},
                                {"fix", QString::fromStdString(node.fix())}});
    return list;
}

bool isWaveform(unsigned code)
{
    // Both ends count. The kernel numbers the waveforms, FF_SQUARE to FF_CUSTOM, right after the
    // effect types, which end with FF_RAMP, and before settings such as FF_GAIN.
    return code >= FF_WAVEFORM_MIN && code <= FF_WAVEFORM_MAX;
}

QString ffName(unsigned code)
{
    return QString::fromStdString(eventCodeName(EV_FF, code));
}

// The declared codes split as the text shows them: the waveforms belong
// to FF_PERIODIC, everything else (types and settings) stands alone.
QStringList ffNames(const DeviceDescription &d, bool waveforms)
{
    // A call with true and one with false together cover each declared code exactly once, in the
    // order of the description.
    QStringList names;
    for (unsigned code : d.forceFeedback)
        if (isWaveform(code) == waveforms)
            names << ffName(code);
    return names;
}

// Null means that no force feedback is declared. Otherwise the three keys are present, with an
// empty array where a half has no codes and "room" even when it is 0.
QJsonValue forceFeedbackJson(const DeviceDescription &d)
{
    if (d.forceFeedback.empty())
        return QJsonValue(QJsonValue::Null);
    return QJsonObject{{"effects", QJsonArray::fromStringList(ffNames(d, false))},
                       {"waveforms", QJsonArray::fromStringList(ffNames(d, true))},
                       {"room", d.forceFeedbackEffects}};
}

} // namespace

QString forceFeedback(const DeviceDescription &d)
{
    if (d.forceFeedback.empty())
        return QStringLiteral("none");
    // Collected ahead of the loop because they are written in brackets behind FF_PERIODIC,
    // wherever that stands in the list. Without FF_PERIODIC they do not appear here, though the
    // JSON still lists them.
    const QStringList waveforms = ffNames(d, true);
    QStringList parts;
    for (const QString &name : ffNames(d, false)) {
        if (name == QLatin1String("FF_PERIODIC") && !waveforms.isEmpty())
            parts << name + QStringLiteral(" (") + waveforms.join(QStringLiteral(", ")) + QLatin1Char(')');
        else
            parts << name;
    }
    QString out = parts.join(QStringLiteral(", "));
    // A device may declare codes but no room for effects; the clause is then left out instead of
    // saying 0.
    if (d.forceFeedbackEffects > 0)
        out += QStringLiteral("; room for %1 %2")
                   .arg(d.forceFeedbackEffects)
                   .arg(d.forceFeedbackEffects == 1 ? QStringLiteral("effect") : QStringLiteral("effects"));
    return out;
}

QString milliseconds(const std::optional<Micros> &us)
{
    // Three decimals keep the whole microseconds: 8004 becomes "8.004 ms".
    return us ? QString::number(double(*us) / 1000.0, 'f', 3) + QStringLiteral(" ms") : QStringLiteral("-");
}

QString plain(const std::string &deviceString)
{
    return QString::fromStdString(DeviceText::printable(deviceString));
}

QString text(const DetailsSnapshot &r)
{
    // The heading is left open here: with a device the time covered is added to the same line,
    // without one a sentence on the missing device follows.
    QString out = QStringLiteral("Quivermark details of joystick ID %1").arg(r.id);
    if (!r.present) {
        out += QStringLiteral("\n\nNo readable device at ID %1.\n").arg(r.id);
    } else {
        out += QStringLiteral(", over %1 s\n\n").arg(r.seconds, 0, 'f', 1);
        if (r.leftAfterSeconds)
            out += QStringLiteral("The joystick left after %1 s, while it was read: these are its figures until "
                                  "then.\n\n")
                       .arg(*r.leftAfterSeconds, 0, 'f', 2);
        const DeviceIdentity id = DeviceIdentity::from(r);
        out += fields({{QStringLiteral("Name"), id.name},
                       {QStringLiteral("Event node"), id.node},
                       {QStringLiteral("Bus"), id.bus},
                       {QStringLiteral("Vendor:product"), id.vendorProduct},
                       {QStringLiteral("Version"), id.version},
                       {QStringLiteral("Phys"), id.phys},
                       {QStringLiteral("Uniq"), id.uniq},
                       {QStringLiteral("Driver"), id.driver},
                       {QStringLiteral("udev"), id.udev},
                       {QStringLiteral("Force feedback"), id.forceFeedback}});

        const ReportStats::Figures &rep = r.reports;
        // Each arg() fills the lowest-numbered markers still open, so the calls must keep the
        // order %1 to %5; the call with two strings takes %2 and %3 together.
        out += QStringLiteral("\nReports: %1 per second, interval p50 %2, p99 %3; %4 since reset, %5 lost "
                              "(SYN_DROPPED)\n")
                   .arg(rep.reportsPerSecond)
                   .arg(milliseconds(rep.intervalP50), milliseconds(rep.intervalP99))
                   .arg(rep.reports)
                   .arg(rep.lost);
        out += QStringLiteral("Pauses: %1, longest %2; clock steps %3\n")
                   .arg(rep.pauses)
                   .arg(milliseconds(rep.longestPause))
                   .arg(rep.clockSteps);

        out += QLatin1Char('\n');
        if (r.axes.empty()) {
            out += QStringLiteral("Axes: none\n");
        } else {
            // The window's table, as text.
            QStringList captions;
            // Captions and cells both run over the model's own columns, so a column added there
            // appears here too, still under its caption.
            for (int c = 0; c < AxesTableModel::ColumnCount; ++c)
                captions << AxesTableModel::caption(c);
            QList<QStringList> rows;
            rows << captions;
            for (const DetailsSnapshot::Axis &a : r.axes) {
                QStringList row;
                for (int c = 0; c < AxesTableModel::ColumnCount; ++c)
                    row << AxesTableModel::text(a, c);
                rows << row;
            }
            out += table(rows);
        }

        out += QLatin1Char('\n');
        if (r.buttons.empty()) {
            out += QStringLiteral("Buttons: none\n");
        } else {
            // These four captions must stay in step with the four cells that the loop below puts
            // in each row.
            QList<QStringList> rows{{QStringLiteral("Button"), QStringLiteral("Down"), QStringLiteral("Presses"),
                                     QStringLiteral("Short")}};
            for (const DetailsSnapshot::Button &b : r.buttons)
                rows << QStringList{QString::fromStdString(b.name),
                                    b.figures.down ? QStringLiteral("yes") : QStringLiteral("no"),
                                    QString::number(b.figures.presses), QString::number(b.figures.shortPresses)};
            out += table(rows);
        }

        if (r.checks)
            out += QLatin1Char('\n') + ChecksFormat::text(*r.checks);
    }

    // Outside the branch on purpose: when no device is present, this list may hold the reason.
    out += QLatin1Char('\n');
    out += notReadable(r.unreadable);
    return out;
}

QString notReadable(const std::vector<NodeStatus> &nodes)
{
    // The result is never empty and ends with a line break, so a caller that wants silence for an
    // empty list must test for that itself, as runReport's failure path does.
    if (nodes.empty())
        return QStringLiteral("Not readable: none\n");
    return QStringLiteral("Not readable:\n") + notReadableLines(nodes).join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QStringList notReadableLines(const std::vector<NodeStatus> &nodes)
{
    // A node with a fix adds two lines, so the length of the list is not the number of nodes.
    QStringList lines;
    for (const NodeStatus &node : nodes) {
        // One arg() call with all three strings replaces the markers in a single pass. Chained
        // calls would take a "%2" inside a device's name for a marker.
        lines << QStringLiteral("%1%2: %3")
                     .arg(plain(node.devnode),
                          node.name.empty() ? QString() : QStringLiteral(" (") + plain(node.name) + QLatin1Char(')'),
                          QString::fromStdString(node.reason()));
        if (!node.fix().empty())
            lines << QStringLiteral("  Fix: %1").arg(QString::fromStdString(node.fix()));
    }
    return lines;
}

QByteArray json(const DetailsSnapshot &r)
{
    // QJsonObject sorts its keys, so the order of the assignments below does not show in the
    // output. The qint64 casts pick one constructor of QJsonValue, which an unsigned count would
    // leave ambiguous.
    QJsonObject o;
    o["id"] = qint64(r.id);
    // Rounded to thousandths: 5.00049 is written as 5.
    o["seconds"] = std::round(r.seconds * 1000) / 1000;
    if (!r.present) {
        // Only this key marks the absence. The keys for reports, axes, buttons, force feedback and
        // checks are then missing altogether, so readers must test "device" before using them.
        o["device"] = QJsonValue(QJsonValue::Null);
    } else {
        const DeviceDescription &d = r.info.description;
        QJsonArray kinds;
        for (const std::string &kind : r.info.udevKinds)
            kinds.append(QString::fromStdString(kind));
        o["device"] = QJsonObject{
            {"name", plain(d.name)},
            {"node", plain(r.info.devnode)},
            {"bus", QString::fromStdString(DeviceDescription::busName(d.id.bustype))},
            {"vendor", DeviceIdentity::hex4(d.id.vendor)},
            {"product", DeviceIdentity::hex4(d.id.product)},
            {"version", DeviceIdentity::hex4(d.id.version)},
            {"phys", plain(d.phys)},
            {"uniq", plain(d.uniq)},
            {"driver", plain(r.info.driver)},
            {"udev", kinds},
        };
        const ReportStats::Figures &rep = r.reports;
        // Intervals stay in microseconds here, as the "_us" in their names says, while the text
        // shows milliseconds.
        o["reports"] = QJsonObject{
            {"per_second", rep.reportsPerSecond},
            {"interval_p50_us", micros(rep.intervalP50)},
            {"interval_p99_us", micros(rep.intervalP99)},
            {"count", qint64(rep.reports)},
            {"lost", qint64(rep.lost)},
            {"pauses", qint64(rep.pauses)},
            {"longest_pause_us", micros(rep.longestPause)},
            {"clock_steps", qint64(rep.clockSteps)},
        };
        QJsonArray axes;
        for (const DetailsSnapshot::Axis &a : r.axes) {
            // Each axis entry mixes what the device declares, taken from the axis itself (range,
            // fuzz, flat, resolution), with what was measured, taken from these figures.
            const AxisStats::Figures &f = a.figures;
            axes.append(QJsonObject{
                {"code", int(a.code)},
                {"name", QString::fromStdString(a.name)},
                {"value", f.value},
                {"min", a.minimum},
                {"max", a.maximum},
                {"fuzz", a.fuzz},
                {"flat", a.flat},
                {"resolution", a.resolution},
                {"lowest", f.lowest},
                {"highest", f.highest},
                {"noise_stddev", std::round(f.stddev * 1000) / 1000},
                {"noise_peak_to_peak", qint64(f.peakToPeak)},
                {"largest_jump", qint64(f.largestJump)},
                {"events_per_second", f.eventsPerSecond},
            });
        }
        // With no axes this is an empty array, not null; the buttons behave the same way.
        o["axes"] = axes;
        QJsonArray buttons;
        for (const DetailsSnapshot::Button &b : r.buttons)
            buttons.append(QJsonObject{
                {"code", int(b.code)},
                {"name", QString::fromStdString(b.name)},
                {"down", b.figures.down},
                {"presses", b.figures.presses},
                {"short_presses", b.figures.shortPresses},
            });
        o["buttons"] = buttons;
        o["force_feedback"] = forceFeedbackJson(d);
        if (r.checks)
            o["checks"] = ChecksFormat::json(*r.checks);
    }
    o["not_readable"] = unreadableJson(r.unreadable);
    // Both keys are written only for a device that left. "left" is never false, so readers must
    // test whether it exists.
    if (r.leftAfterSeconds) {
        o["left"] = true;
        o["left_after_seconds"] = std::round(*r.leftAfterSeconds * 1000) / 1000;
    }
    // The indented form already ends with a line break, so callers can print it as it is.
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

} // namespace ReportFormat

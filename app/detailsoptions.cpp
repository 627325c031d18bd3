/*
 * Declares the options on a QCommandLineParser and later turns what it parsed into a
 * DetailsOptions. add() has to run before the parser parses, read() after it. read() checks single
 * values first and combinations last, and stops at the first mistake with its reason in *error.
 */
#include "detailsoptions.h"

#include <QCommandLineParser>

void DetailsOptions::add(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("details"), QStringLiteral("Open the device details window at start.")});
    parser.addOption({QStringLiteral("report"),
                      QStringLiteral("Read joystick ID for a while, without a window, and print its details."),
                      QStringLiteral("ID")});
    parser.addOption({QStringLiteral("seconds"),
                      QStringLiteral("How long --report reads the joystick (default 5)."), QStringLiteral("N")});
    parser.addOption({QStringLiteral("json"), QStringLiteral("Print the --report as one JSON object.")});
}

bool DetailsOptions::read(const QCommandLineParser &parser, DetailsOptions *options, QString *error)
{
    // Filled in aside and copied out only at the end, so a refusal leaves *options as the caller
    // had it.
    DetailsOptions o;
    o.details = parser.isSet(QStringLiteral("details"));
    o.json = parser.isSet(QStringLiteral("json"));
    const bool seconds = parser.isSet(QStringLiteral("seconds"));
    if (parser.isSet(QStringLiteral("report"))) {
        bool ok = false;
        const QString text = parser.value(QStringLiteral("report"));
        const uint id = text.toUInt(&ok);
        if (!ok || id > MaxId) {
            *error = QStringLiteral("--report wants a joystick ID from 0 to %1, not \"%2\".").arg(MaxId).arg(text);
            return false;
        }
        o.reportId = id;
    }
    if (seconds) {
        bool ok = false;
        const QString text = parser.value(QStringLiteral("seconds"));
        o.seconds = text.toDouble(&ok);
        // Written as !(> 0) so that NaN, which fails that comparison, is refused too; 0 and 86401
        // are refused, 86400 passes.
        if (!ok || !(o.seconds > 0) || o.seconds > MaxSeconds) {
            *error = QStringLiteral("--seconds wants a number of seconds above 0 and up to %1, not \"%2\".")
                         .arg(MaxSeconds)
                         .arg(text);
            return false;
        }
    }
    // The flag is tested because o.seconds holds 5 by default and cannot tell whether --seconds
    // was given.
    if (!o.reportId && (seconds || o.json)) {
        *error = QStringLiteral("--seconds and --json go with --report.");
        return false;
    }
    if (o.reportId && o.details) {
        *error = QStringLiteral("--details opens a window; --report prints without one: choose one.");
        return false;
    }
    *options = o;
    return true;
}

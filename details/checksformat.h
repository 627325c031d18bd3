#pragma once

#include "checkresults.h"

#include <QColor>
#include <QJsonObject>
#include <QString>

#include <vector>

// The checks as people read them (the window's Checks part, Copy and
// --report) and as the "checks" object of --report --json, whose names are
// the checks' own stable names (the README lists them). Every text here
// is the program's: axis and button names are the kernel's, never the
// device's own strings.
namespace ChecksFormat {

// One check's line: what is checked, the verdict, the figure behind it
// and, while not yet, what to do next.
struct Line {
    QString check;    // "Left stick circularity", "ABS_Z travel", "Buttons"
    Verdict verdict = Verdict::NotYet;
    QString figure;   // "circularity error 2.1 % (largest 4.0 % at 45°)"
    QString nextStep; // empty once the check has a verdict
};

std::vector<Line> lines(const CheckResults &results);

// "sound", "fair", "worn", "faulty", "drifting", "bouncing", "not yet".
QString verdictText(Verdict verdict);
// Green, yellow-green, orange, red (faulty, drifting, bouncing), grey.
QColor verdictColour(Verdict verdict);

// The "Checks" block of the text report: a heading, then one line per
// check.
QString text(const CheckResults &results);
QJsonObject json(const CheckResults &results);

} // namespace ChecksFormat

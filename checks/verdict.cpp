/*
 * Gives verdicts their stable names and rounds percentages for display.
 */
#include "verdict.h"

#include <cmath>

const char *verdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::NotYet: return "not_yet";
    case Verdict::Sound: return "sound";
    case Verdict::Fair: return "fair";
    case Verdict::Worn: return "worn";
    case Verdict::Faulty: return "faulty";
    case Verdict::Drifting: return "drifting";
    case Verdict::Bouncing: return "bouncing";
    }
    return "not_yet";
}

double shownPercent(double percent)
{
    // 9.96 becomes 99.6, rounds to 100 and comes back as 10.0.
    return std::round(percent * 10) / 10;
}

#pragma once

#include <string>

// What a check says of the device. Sound, fair, worn and faulty grade a
// measure; drifting and bouncing name a fault of their own; not yet means
// the check has not seen enough to say anything.
enum class Verdict { NotYet, Sound, Fair, Worn, Faulty, Drifting, Bouncing };

// The verdict's stable name: "not_yet", "sound", "fair", "worn", "faulty",
// "drifting", "bouncing".
const char *verdictName(Verdict verdict);

// One check's outcome (verdict, figure, value, next_step): the verdict,
// the figure it rests on (by the figure's stable name, and its value) and,
// while not yet, one line of what to do next.
struct Check {
    Verdict verdict = Verdict::NotYet;
    const char *figure = "";
    double value = 0;
    std::string nextStep;
};

// A percentage as it is shown, to a tenth. Verdicts judge this, so that a
// figure shown as 10.0 % never gets the verdict of 9.9 %.
double shownPercent(double percent);

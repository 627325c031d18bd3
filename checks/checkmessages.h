#pragma once

#include "checkresults.h"

#include <string>
#include <vector>

// Every text the checks give a user, in one place: what to do next while a
// check is not yet done, the sticks' names, and the reasons for each
// axis's role.
namespace CheckMessages {

// What to do next.
std::string circleStick(const std::string &stick); // "Circle the left stick slowly along its edge, twice"
inline constexpr const char *LetGo = "Let go of every control for two seconds";
inline constexpr const char *PressButtons = "Press every button once";
inline constexpr const char *PushPedals = "Push each pedal to its end";
inline constexpr const char *PullTriggers = "Pull each trigger to its end";
inline constexpr const char *PressFully = "Press each pressure-sensitive button all the way";
inline constexpr const char *MoveLevers = "Move each lever from end to end";
inline constexpr const char *PressHat = "Press the hat in all eight directions";
inline constexpr const char *MoveAnyAxis = "Move any axis slowly and steadily for a few seconds";
inline constexpr const char *NothingToTime = "This device has no axis to time its reports by";

// The sticks as texts name them: of two, the first is the left stick.
const char *stickLabel(int index, int count); // "left stick", "right stick", "stick"

// Directions a stick has not reached yet: the runs of degrees, then the
// compass eighths wholly within them: "180–360° (SW, S, SE)".
std::string missingDirections(const std::vector<DegreeRange> &runs, const std::vector<int> &octants);

// Why an axis has its role.
std::string stickReason(const std::string &x, const std::string &y, bool zRz);
std::string hatReason(const std::string &x, const std::string &y);
std::string restsAtEndReason(bool atMaximum);
std::string hatRangeReason(int minimum, int maximum);
std::string noPartnerReason(const std::string &partner);
std::string besideRightStickReason();
std::string notCentredReason();
std::string otherAxisReason();
std::string noRangeReason(int minimum, int maximum);

} // namespace CheckMessages

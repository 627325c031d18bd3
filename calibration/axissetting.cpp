/*
 * Reads one axis setting from text, lays it over an axis's present values, and tests a list of
 * settings against a device. parse() judges the text alone and fills *setting only once every
 * check has passed, so a failed call leaves it as it was. problemWith() then needs the device, and
 * has to come before appliedTo() wherever the present axis is looked up by the setting's code.
 */
#include "axissetting.h"

#include "eventcodename.h"

#include <libevdev/libevdev.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <set>
#include <sstream>

const char *const AxisSetting::Form = "AXIS=MIN:MAX[:FUZZ[:FLAT]]";

namespace {

// getline() yields nothing after a final separator, so the empty last part is added by hand:
// "1:2:" gives "1", "2" and "", and parse() then complains of an empty fuzz instead of accepting
// the text. Empty text gives no parts at all.
std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

// A whole decimal number, read without locale; one too long for 64 bits
// reads as the farthest 64 bits hold, out of every range.
bool wholeNumber(const std::string &text, long long *number)
{
    const char *begin = text.data(), *end = text.data() + text.size();
    if (begin == end || *begin == '+')
        return false;
    const auto [ptr, ec] = std::from_chars(begin, end, *number);
    // from_chars() stops at the first character that is no digit, so "12x" ends short of the end
    // and is refused whole.
    if (ptr != end)
        return false;
    // On overflow from_chars() leaves *number untouched, hence the value set here by sign.
    if (ec == std::errc::result_out_of_range)
        *number = *begin == '-' ? LLONG_MIN : LLONG_MAX;
    return ec == std::errc() || ec == std::errc::result_out_of_range;
}

} // namespace

bool AxisSetting::parse(const std::string &text, AxisSetting *setting, std::string *error)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
        *error = "'" + text + "' is not " + Form;
        return false;
    }
    const std::string name = text.substr(0, equals);
    const int code = libevdev_event_code_from_name(EV_ABS, name.c_str());
    if (code < 0) {
        *error = "'" + name + "' is not the name of an axis (ABS_X, ABS_RZ, ABS_THROTTLE, ...)";
        return false;
    }
    const std::vector<std::string> fields = split(text.substr(equals + 1), ':');
    if (fields.size() < 2 || fields.size() > 4) {
        *error = "'" + text + "' is not " + Form;
        return false;
    }
    static const char *const What[] = {"minimum", "maximum", "fuzz", "flat"};
    long long numbers[4] = {};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!wholeNumber(fields[i], &numbers[i])) {
            *error = name + "'s " + What[i] + " '" + fields[i] + "' is not a whole number";
            return false;
        }
        // Only the range is checked here; fuzz and flat are bounded by the span, which isn't known
        // until both ends are read and in order.
        if (i < 2 && (numbers[i] < INT_MIN || numbers[i] > INT_MAX)) {
            *error = name + "'s " + What[i] + " " + fields[i] + " is out of range: " + std::to_string(INT_MIN)
                     + " to " + std::to_string(INT_MAX);
            return false;
        }
    }
    if (numbers[0] >= numbers[1]) {
        *error = name + "'s minimum " + fields[0] + " is not below its maximum " + fields[1];
        return false;
    }
    // Noise or a dead zone wider than the whole travel would swallow it.
    const long long span = numbers[1] - numbers[0];
    // The span of two ints may not fit an int (INT_MIN to INT_MAX is 4294967295), so it is held in
    // 64 bits and the limit capped at INT_MAX. "ABS_X=120:65400" allows a fuzz or flat up to
    // 65280.
    for (std::size_t i = 2; i < fields.size(); ++i) {
        if (numbers[i] < 0 || numbers[i] > std::min<long long>(span, INT_MAX)) {
            *error = name + "'s " + What[i] + " " + fields[i] + " is out of range: 0 to "
                     + std::to_string(std::min<long long>(span, INT_MAX)) + " (its range's span)";
            return false;
        }
    }
    *setting = AxisSetting{};
    setting->code = static_cast<unsigned>(code);
    setting->minimum = static_cast<int>(numbers[0]);
    setting->maximum = static_cast<int>(numbers[1]);
    // A field left out stays unset, which differs from a given 0: unset keeps the device's value,
    // 0 replaces it.
    if (fields.size() > 2)
        setting->fuzz = static_cast<int>(numbers[2]);
    if (fields.size() > 3)
        setting->flat = static_cast<int>(numbers[3]);
    return true;
}

// The code and resolution come from present; nothing here compares its code with the setting's.
DeviceDescription::Axis AxisSetting::appliedTo(const DeviceDescription::Axis &present) const
{
    DeviceDescription::Axis axis = present;
    axis.minimum = minimum;
    axis.maximum = maximum;
    axis.fuzz = fuzz.value_or(present.fuzz);
    axis.flat = flat.value_or(present.flat);
    return axis;
}

std::string problemWith(const std::vector<AxisSetting> &settings, const DeviceDescription &device)
{
    std::set<unsigned> seen;
    for (const AxisSetting &setting : settings) {
        if (!device.axis(setting.code))
            return "the device has no axis " + eventCodeName(EV_ABS, setting.code);
        // insert() reports false in second when the code was already there.
        if (!seen.insert(setting.code).second)
            return eventCodeName(EV_ABS, setting.code) + " is given more than once";
    }
    return std::string();
}

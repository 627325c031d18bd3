// Any text as a user may write it after --calibrate, and as a device's
// name in the hwdb lines. Read as AXIS=MIN:MAX[:FUZZ[:FLAT]], a text
// either is refused with a reason or gives values that keep every rule (a
// known axis, the minimum below the maximum, fuzz and flat from 0 to the
// span) and reads back the same when written out again. As a name, it
// stays inside its comment: the file has one match line and one property
// line for each axis, and every other line is a comment.
//
// Input: the text itself, any bytes.
#include "axissetting.h"
#include "eventcodename.h"
#include "fuzzsupport.h"
#include "hwdbentry.h"

#include <linux/input-event-codes.h>

#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);

    AxisSetting setting;
    std::string error;
    DeviceDescription device;
    device.name = text;
    device.id = {0x0003, 0x046d, 0xc24f, 0x0111};
    device.axes = {{ABS_X, 0, 65535, 0, 0, 0}};
    if (AxisSetting::parse(text, &setting, &error)) {
        FUZZ_CHECK(setting.code <= ABS_MAX);
        FUZZ_CHECK(setting.minimum < setting.maximum);
        const long long span = static_cast<long long>(setting.maximum) - setting.minimum;
        FUZZ_CHECK(!setting.fuzz || (*setting.fuzz >= 0 && *setting.fuzz <= span));
        FUZZ_CHECK(!setting.flat || (*setting.flat >= 0 && *setting.flat <= span));
        FUZZ_CHECK(!setting.flat || setting.fuzz);

        std::string again = eventCodeName(EV_ABS, setting.code) + '=' + std::to_string(setting.minimum) + ':'
                            + std::to_string(setting.maximum);
        if (setting.fuzz)
            again += ':' + std::to_string(*setting.fuzz);
        if (setting.flat)
            again += ':' + std::to_string(*setting.flat);
        AxisSetting reread;
        FUZZ_CHECK(AxisSetting::parse(again, &reread, &error));
        FUZZ_CHECK(reread.code == setting.code && reread.minimum == setting.minimum
                   && reread.maximum == setting.maximum && reread.fuzz == setting.fuzz
                   && reread.flat == setting.flat);
        device.axes.push_back(setting.appliedTo({setting.code, 0, 1, 0, 0, 0}));
    } else {
        FUZZ_CHECK(!error.empty());
    }

    std::istringstream file(HwdbEntry::file(device, device.axes, text));
    int matches = 0, properties = 0;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("evdev:", 0) == 0)
            ++matches;
        else if (line.rfind(" EVDEV_ABS_", 0) == 0)
            ++properties;
        else
            FUZZ_CHECK(line.rfind('#', 0) == 0);
        FUZZ_CHECK(line.find('\r') == std::string::npos);
    }
    FUZZ_CHECK(matches == 1);
    FUZZ_CHECK(properties == static_cast<int>(device.axes.size()));
    return 0;
}

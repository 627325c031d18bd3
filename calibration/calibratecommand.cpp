/*
 * Carries out the two calibration commands on a joystick looked up by ID. Both begin with find(),
 * which fills the Info that everything after it works from. runCalibrate() checks the settings
 * against that description, turns them into whole axes, writes them through CalibrationWriter and
 * prints the change; runHwdb() only prints.
 */
#include "calibratecommand.h"

#include "calibrationwriter.h"
#include "eventcodename.h"
#include "hwdbentry.h"
#include "joystickdevices.h"

#include <linux/input.h>

#include <ostream>

namespace {

bool find(JoystickDevices &devices, std::uint32_t id, JoystickDevices::Info *info, std::ostream &err)
{
    // With the hot-plug news taken in, describe() knows the ID.
    devices.takeHotplugNews(id);
    if (devices.describe(id, info))
        return true;
    err << "quivermark: ID " << id << " holds no joystick.\n";
    return false;
}

// "0..65535 fuzz 0 flat 0 res 0"
std::string values(const DeviceDescription::Axis &axis)
{
    return std::to_string(axis.minimum) + ".." + std::to_string(axis.maximum) + " fuzz " + std::to_string(axis.fuzz)
           + " flat " + std::to_string(axis.flat) + " res " + std::to_string(axis.resolution);
}

} // namespace

int runCalibrate(JoystickDevices &devices, std::uint32_t id, const std::vector<AxisSetting> &settings,
                 std::ostream &out, std::ostream &err)
{
    JoystickDevices::Info info;
    if (!find(devices, id, &info, err))
        return 1;
    // Checked before the node is opened for writing, so settings that don't fit change nothing and
    // get their own exit status.
    if (const std::string problem = problemWith(settings, info.description); !problem.empty()) {
        err << "quivermark: ID " << id << ": " << problem << ".\n";
        return 2;
    }
    std::vector<DeviceDescription::Axis> axes;
    // axis() can be dereferenced here because problemWith() has already turned away codes the
    // device lacks.
    for (const AxisSetting &setting : settings)
        axes.push_back(setting.appliedTo(*info.description.axis(setting.code)));
    const CalibrationWriter writer(info.devnode, info.description);
    const CalibrationOutcome outcome = writer.apply(axes);
    if (!outcome.ok()) {
        err << "quivermark: ID " << id << ": " << outcome.text() << ".\n";
        return 1;
    }
    // The left side comes from info, read before the write, and the right side is what was asked
    // for. An axis that already had its values is listed too, with both sides alike.
    for (const DeviceDescription::Axis &axis : axes)
        out << eventCodeName(EV_ABS, axis.code) << ": " << values(*info.description.axis(axis.code)) << " -> "
            << values(axis) << '\n';
    out << "quivermark: ID " << id << ": " << outcome.text()
        << "; the kernel keeps these values for every program until the device is unplugged (--hwdb " << id
        << " prints the lines that keep them).\n";
    return 0;
}

int runHwdb(JoystickDevices &devices, std::uint32_t id, std::ostream &out, std::ostream &err)
{
    JoystickDevices::Info info;
    if (!find(devices, id, &info, err))
        return 1;
    out << HwdbEntry::file(info.description, info.description.axes, info.devnode);
    return 0;
}

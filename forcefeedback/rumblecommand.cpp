#include "rumblecommand.h"

#include "forcefeedbackplayer.h"
#include "joystickdevices.h"

#include <QEventLoop>

#include <ostream>

int runRumble(JoystickDevices &devices, std::uint32_t id, int strongPercent, int weakPercent,
              std::chrono::milliseconds duration, std::ostream &out, std::ostream &err)
{
    JoystickDevices::Info info;
    // With the hot-plug news taken in, describe() knows the ID.
    devices.takeHotplugNews(id);
    if (!devices.describe(id, &info)) {
        err << "quivermark: ID " << id << " holds no joystick.\n";
        return 1;
    }
    ForceFeedbackPlayer player(info.devnode, info.description);
    QEventLoop loop;
    // The player closes the node once the rumble has ended and is removed.
    QObject::connect(&player, &ForceFeedbackPlayer::closed, &loop, &QEventLoop::quit);
    const ForceFeedbackOutcome outcome = player.play(ForceEffect::rumble(strongPercent, weakPercent, duration));
    if (!outcome.ok()) {
        err << "quivermark: ID " << id << ": " << outcome.text() << ".\n";
        return 1;
    }
    out << "quivermark: ID " << id << ": " << outcome.text() << '\n';
    out.flush();
    if (player.isOpen())
        loop.exec();
    return 0;
}

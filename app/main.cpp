#include "application.h"
#include "combinedjoysticks.h"
#include "commandline.h"
#include "displaycheck.h"
#include "evdevjoysticks.h"
#include "mainwindow.h"
#include "recordingopener.h"

#include <QApplication>
#include <QFile>

#include <iostream>
#include <memory>

int main(int argc, char *argv[])
{
    setApplicationIdentity();
    // Decided before any GUI exists: only the window needs a display.
    const CommandLine command(CommandLine::arguments(argc, argv));
    if (command.action() != CommandLine::Action::OpenWindow) {
        QCoreApplication core(argc, argv);
        return command.run(std::cout, std::cerr);
    }

    // A recording in place of the devices: read before any window, so that
    // a file that does not read opens none.
    std::unique_ptr<RecordedJoysticks> replay;
    if (!command.replayFile().isEmpty()) {
        std::string error;
        replay = RecordingOpener::open(QFile::encodeName(command.replayFile()).toStdString(), command.loop(), &error);
        if (!replay) {
            std::cerr << "quivermark: " << error << std::endl;
            return CommandLine::UsageError;
        }
    }

    QApplication app(argc, argv);
    DisplayCheck::letGo();
    setUpApplication(app);

    // Replaying, no device is read at all.
    std::unique_ptr<EvdevJoysticks> live;
    if (!replay) {
        live = std::make_unique<EvdevJoysticks>();
        // A joystick the user may not read shows as absent; this says why,
        // once for each such node.
        live->setUnreadableHandler([](const NodeStatus &node) {
            std::cerr << "quivermark: " << node.unreadableLine() << std::endl;
        });
    }
    CombinedJoysticks joysticks(live.get(), [&live](std::uint32_t id, bool reserved) {
        if (live)
            live->reserve(id, reserved);
    });
    if (replay)
        joysticks.open(std::move(replay));
    MainWindow window(joysticks);
    window.allowRecordings(joysticks);
    window.show();
    if (command.openChecks())
        window.showChecks();
    else if (command.openDetails())
        window.showDetails();

    return app.exec();
}

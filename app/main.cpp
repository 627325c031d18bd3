#include "application.h"
#include "commandline.h"
#include "evdevjoysticks.h"
#include "mainwindow.h"

#include <QApplication>

#include <iostream>

int main(int argc, char *argv[])
{
    setApplicationIdentity();
    // Decided before any GUI exists: only the window needs a display.
    const CommandLine command(CommandLine::arguments(argc, argv));
    if (command.action() != CommandLine::Action::OpenWindow) {
        QCoreApplication core(argc, argv);
        return command.run(std::cout, std::cerr);
    }

    QApplication app(argc, argv);
    setUpApplication(app);

    EvdevJoysticks joysticks;
    // A joystick the user may not read shows as absent; this says why, once
    // for each such node.
    joysticks.setUnreadableHandler([](const NodeReport &node) {
        std::cerr << "quivermark: " << node.unreadableLine() << std::endl;
    });
    MainWindow window(joysticks);
    window.show();
    if (command.openChecks())
        window.showChecks();
    else if (command.openDetails())
        window.showDetails();

    return app.exec();
}

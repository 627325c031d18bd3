#include "aboutbox.h"
#include "application.h"
#include "commandline.h"
#include "evdevjoystickservice.h"
#include "form1.h"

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

    EvdevJoystickService joysticks;
    // A joystick the user may not read shows as absent; this says why, once
    // for each such node.
    joysticks.setUnreadableHandler([](const NodeReport &node) {
        std::cerr << "quivermark: " << node.unreadableLine() << std::endl;
    });
    TForm1 Form1(joysticks, &joysticks);
    // Made at start-up and never shown: Help > About makes a box of its own.
    TAboutBox AboutBox(&Form1);
    Form1.show();
    if (command.openDetails())
        Form1.DeviceDetails1Click();

    return app.exec();
}

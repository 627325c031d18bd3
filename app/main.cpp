#include "aboutbox.h"
#include "application.h"
#include "evdevjoystickservice.h"
#include "form1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);

    EvdevJoystickService joysticks;
    TForm1 Form1(joysticks);
    // Made at start-up and never shown: Help > About makes a box of its own.
    TAboutBox AboutBox(&Form1);
    Form1.show();

    return app.exec();
}

#include "application.h"
#include "form1.h"
#include "nojoystickservice.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);

    NoJoystickService joysticks;
    TForm1 Form1(joysticks);
    Form1.show();

    return app.exec();
}

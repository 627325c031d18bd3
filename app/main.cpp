#include "aboutbox.h"
#include "application.h"
#include "detailsoptions.h"
#include "evdevjoystickservice.h"
#include "form1.h"
#include "reportcommand.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

namespace {

// Parses the arguments, or says what is wrong and returns false. This
// comes before any application, so that a wrong argument is told without a
// display.
bool parseArguments(int argc, char **argv, DetailsOptions *options)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    DetailsOptions::add(parser);
    QString error;
    if (!parser.parse(arguments))
        error = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        error = QStringLiteral("Unexpected argument \"%1\".").arg(parser.positionalArguments().first());
    else
        DetailsOptions::read(parser, options, &error);
    if (error.isEmpty())
        return true;
    std::fprintf(stderr, "quivermark: %s\n", qPrintable(error));
    std::fprintf(stderr, "Usage: quivermark [--details]\n"
                         "       quivermark --report ID [--seconds N] [--json]\n");
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    DetailsOptions options;
    if (!parseArguments(argc, argv, &options))
        return 2;

    // A report runs without a window, so without a display.
    if (options.reportId) {
        QCoreApplication app(argc, argv);
        EvdevJoystickService joysticks;
        return runReport(joysticks, *options.reportId, options.seconds, options.json, stdout, stderr);
    }

    QApplication app(argc, argv);
    setUpApplication(app);
    EvdevJoystickService joysticks;
    TForm1 Form1(joysticks, &joysticks);
    // Made at start-up and never shown: Help > About makes a box of its own.
    TAboutBox AboutBox(&Form1);
    Form1.show();
    if (options.details)
        Form1.DeviceDetails1Click();

    return app.exec();
}

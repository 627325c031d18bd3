#pragma once

#include "displaycheck.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <iosfwd>

// What the command line asks for: the window (no options, --details to
// open the device details with it, or --checks to open them on their
// checks), a list of the input event nodes
// (--list), a report on one joystick (--report ID [--seconds N] [--json]),
// help (--help) or the version (--version).
// Parsing needs neither a QCoreApplication nor a display, so everything but
// the window runs without one, and a mistake never opens a window. Options
// that Qt takes for its GUI (-platform, -style, ...) are let through to it.
// The window is refused with one line (NoDisplay) when it would find no
// display, before Qt aborts for the lack of one.
class CommandLine
{
public:
    enum class Action { OpenWindow, List, Report, ShowHelp, ShowVersion, Refuse, NoDisplay };

    // Exit statuses.
    static constexpr int Success = 0;
    // --list found no joystick; --report's ID holds none, or its joystick
    // left while it was read; the window found no display.
    static constexpr int Failure = 1;
    static constexpr int UsageError = 2;

    // The IDs a driver can hold, EvdevJoysticks::MaxDevices of them.
    static constexpr std::uint32_t MaxReportId = 15;
    // The statistics need some reports to say anything.
    static constexpr double MinReportSeconds = 0.1;
    static constexpr double MaxReportSeconds = 86400;

    // arguments as QCoreApplication::arguments() gives them: the program
    // first. system is asked whether the window would find a display.
    explicit CommandLine(const QStringList &arguments,
                         const DisplayCheck::System &system = DisplayCheck::System::real());
    static QStringList arguments(int argc, char *argv[]);

    Action action() const { return m_action; }
    // With OpenWindow: open the device details too.
    bool openDetails() const { return m_details; }
    // With OpenWindow: open the device details on their checks (--checks).
    bool openChecks() const { return m_checks; }

    // Carries out any action but OpenWindow; returns the exit status. The
    // help text needs a QCoreApplication to exist.
    int run(std::ostream &out, std::ostream &err) const;

private:
    int list(std::ostream &out, std::ostream &err) const;
    int report(std::ostream &out, std::ostream &err) const;
    QString helpText() const;
    // Reads the report's options; false, with the reason in m_error, when
    // a value or a combination is wrong.
    bool readReportOptions();

    QCommandLineParser m_parser;
    Action m_action = Action::OpenWindow;
    QString m_program;
    QString m_error;
    bool m_allHelp = false; // --help-all: Qt's own options too
    bool m_details = false;
    bool m_checks = false;
    std::uint32_t m_reportId = 0;
    double m_reportSeconds = 5;
    bool m_json = false;
};

#pragma once

#include "displaycheck.h"
#include "joystickdevices.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <iosfwd>

// What the command line asks for: the window (no options, --details to
// open the device details with it, or --checks to open them on their
// checks), a list of the input event nodes
// (--list), a report on one joystick (--report ID [--seconds N] [--json]),
// a recording of one (--record ID FILE [--seconds N] [--force]), one
// rumble on it (--rumble ID [--strong P] [--weak P] [--ms N]), help
// (--help) or the version (--version). --replay FILE [--loop] puts a
// recording in place of the devices, for the window or a report; --demo
// is the recording that comes with the program, looped.
// Parsing needs neither a QCoreApplication nor a display, so everything but
// the window runs without one, and a mistake never opens a window. Options
// that Qt takes for its GUI (-platform, -style, ...) are let through to it.
// The window is refused with one line (NoDisplay) when it would find no
// display, before Qt aborts for the lack of one.
class CommandLine
{
public:
    enum class Action { OpenWindow, List, Report, Record, Rumble, ShowHelp, ShowVersion, Refuse, NoDisplay };

    // Exit statuses.
    static constexpr int Success = 0;
    // --list found no joystick; --report's ID holds none, or its joystick
    // left while it was read; --rumble's ID holds none, or it has no rumble
    // or cannot be opened for writing; the window found no display.
    static constexpr int Failure = 1;
    // Bad arguments, a recording that cannot be read, or a file that cannot
    // be written.
    static constexpr int UsageError = 2;

    static constexpr std::uint32_t MaxReportId = JoystickDevices::LastId;
    // The statistics need some reports to say anything.
    static constexpr double MinReportSeconds = 0.1;
    static constexpr double MaxReportSeconds = 86400;
    // --rumble's longest time: ForceEffect::LongestDuration.
    static constexpr int MaxRumbleMs = 5000;

    // arguments as QCoreApplication::arguments() gives them: the program
    // first. system is asked whether the window would find a display.
    explicit CommandLine(const QStringList &arguments,
                         const DisplayCheck::System &system = DisplayCheck::System::real());
    static QStringList arguments(int argc, char *argv[]);

    Action action() const { return m_action; }
    // With OpenWindow: open the device details too.
    bool openDetails() const { return m_details; }
    // With OpenWindow or Report: the recording to replay (--replay, or the
    // demo's), or empty for the devices; whether to loop it (--loop, --demo).
    const QString &replayFile() const { return m_replay; }
    bool loop() const { return m_loop; }
    // Where the demo recording is: beside an installed binary (whatever
    // the prefix), where it was installed, or in the build tree.
    static QString demoRecording();
    // With OpenWindow: open the device details on their checks (--checks).
    bool openChecks() const { return m_checks; }

    // Carries out any action but OpenWindow; returns the exit status. The
    // help text needs a QCoreApplication to exist.
    int run(std::ostream &out, std::ostream &err) const;

private:
    int list(std::ostream &out, std::ostream &err) const;
    int report(std::ostream &out, std::ostream &err) const;
    int record(std::ostream &out, std::ostream &err) const;
    QString helpText() const;
    // Reads the report's options; false, with the reason in m_error, when
    // a value or a combination is wrong.
    bool readReportOptions();
    // The same for --record, --replay, --loop and --demo.
    bool readRecordingOptions();
    // The same for --rumble's options.
    bool readRumbleOptions();
    int rumble(std::ostream &out, std::ostream &err) const;

    QCommandLineParser m_parser;
    Action m_action = Action::OpenWindow;
    QString m_program;
    QString m_error;
    bool m_allHelp = false; // --help-all: Qt's own options too
    bool m_details = false;
    bool m_checks = false;
    std::uint32_t m_reportId = 0;
    double m_reportSeconds = 5;
    bool m_secondsGiven = false;
    bool m_json = false;
    std::uint32_t m_recordId = 0;
    QString m_recordFile;
    bool m_force = false;
    QString m_replay;
    bool m_loop = false;
    std::uint32_t m_rumbleId = 0;
    int m_strongPercent = 50;
    int m_weakPercent = 50;
    int m_rumbleMs = 500;
};

#pragma once

#include "displaycheck.h"
#include "joystickdevices.h"

#include <QCommandLineParser>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <iosfwd>
#include <optional>

// What the command line asks for, read from one table of modes (modes()):
// the window, --list, --report, --record, --replay, --demo, --rumble,
// --calibrate, --hwdb, --help or --version, each with the arguments it takes, the options that
// go with it and the function that carries it out. --help's usage lines,
// options and exit statuses are written from the same table, and so is
// every refusal: an option given to a mode that does not take it ("--json
// goes with --report; add --report ID"), two modes at once, a value out of
// its range.
// Parsing needs neither a QCoreApplication nor a display, so everything but
// the window runs without one, and a mistake never opens a window. Options
// that Qt takes for its GUI (-platform, -style, ...) are let through to it.
// The window is refused with one line (NoDisplay) when it would find no
// display, before Qt aborts for the lack of one.
class CommandLine
{
public:
    enum class Action { OpenWindow, List, Report, Record, Rumble, Calibrate, Hwdb, ShowHelp, ShowVersion, Refuse, NoDisplay };

    // Exit statuses; what each means for each mode is in the modes' table.
    static constexpr int Success = 0;
    static constexpr int Failure = 1;
    static constexpr int UsageError = 2;

    static constexpr std::uint32_t MaxReportId = JoystickDevices::LastId;
    // The statistics need some reports to say anything.
    static constexpr double MinReportSeconds = 0.1;
    static constexpr double MaxReportSeconds = 86400;
    static constexpr double DefaultReportSeconds = 5;
    // --rumble's longest time: ForceEffect::LongestDuration.
    static constexpr int MaxRumbleMs = 5000;

    // What an option's value or a mode's argument is, and so how it is read
    // and named (ID, FILE, N, PERCENT, AXIS=VALUES). AxisValues are one or
    // more words, each an axis's new values (AxisSetting).
    enum class Value { None, Id, File, Seconds, Percent, Milliseconds, AxisValues };

    // One of the program's own options.
    struct Option {
        QStringList names; // a one-letter alias first, the long name last
        Value value = Value::None;
        QString description;
        const QString &name() const { return names.last(); }
    };

    // One way of running the program, chosen by its option (the window by
    // none).
    struct Mode {
        Action action;
        QString option; // its option's name; empty for the window
        // The arguments after its option's own value (--record ID FILE's
        // FILE); the last may take every word after it (AxisValues).
        QList<Value> arguments;
        // The options that go with it; a group of more than one is shown as
        // alternatives in the usage line ([--replay FILE | --demo]). A
        // mode's option here makes that mode an option of this one; two
        // modes given together are refused otherwise, so of --replay and
        // --demo only one is taken, while --details and --checks may come
        // together (--checks wins).
        QList<QStringList> takes;
        // Carries it out; none for the window, which main() opens.
        int (CommandLine::*run)(std::ostream &out, std::ostream &err) const = nullptr;
        // Chosen whatever else is given (--help, --version).
        bool overrides = false;
        // What exit statuses 0, 1 and 2 say for it, beyond bad arguments;
        // empty for nothing of its own.
        QString done, failed, unusable;
        // Why it is refused with --replay or --demo, when it is a device's
        // own business that a recording has no part in.
        QString withoutRecordings;
    };
    static const QList<Option> &options();
    static const QList<Mode> &modes();

    // arguments as QCoreApplication::arguments() gives them: the program
    // first. system is asked whether the window would find a display.
    explicit CommandLine(const QStringList &arguments,
                         const DisplayCheck::System &system = DisplayCheck::System::real());
    static QStringList arguments(int argc, char *argv[]);

    Action action() const { return m_action; }
    // With OpenWindow: open the device details too (--details), or on their
    // checks (--checks).
    bool openDetails() const;
    bool openChecks() const;
    // With OpenWindow or Report: the recording to replay (--replay, or the
    // demo's), or empty for the devices; whether to loop it (--loop, --demo
    // in the window).
    const QString &replayFile() const { return m_replay; }
    bool loop() const { return m_loop; }
    // Where the demo recording is: beside an installed binary (whatever
    // the prefix), where it was installed, or in the build tree.
    static QString demoRecording();

    // Carries out any action but OpenWindow; returns the exit status.
    // --version needs a QCoreApplication to exist.
    int run(std::ostream &out, std::ostream &err) const;
    // --help's text; needs no QCoreApplication.
    QString helpText() const;

private:
    // Chooses the mode and reads its arguments and options; the reason
    // when they are wrong, or empty.
    QString readArguments();
    // Reads the value text of option name, or an argument of its mode, as
    // value; the reason when it is wrong, or empty.
    QString readValue(const QString &name, Value value, const QString &text);
    bool given(const Mode &mode) const;
    // The mode's joystick ID; a number option's value, when given.
    std::uint32_t id() const;
    std::optional<double> number(const char *option) const;

    int list(std::ostream &out, std::ostream &err) const;
    int report(std::ostream &out, std::ostream &err) const;
    int record(std::ostream &out, std::ostream &err) const;
    int rumble(std::ostream &out, std::ostream &err) const;
    int calibrate(std::ostream &out, std::ostream &err) const;
    int hwdb(std::ostream &out, std::ostream &err) const;
    int help(std::ostream &out, std::ostream &err) const;
    int version(std::ostream &out, std::ostream &err) const;

    QCommandLineParser m_parser;
    Action m_action = Action::OpenWindow;
    const Mode *m_mode = nullptr;
    QString m_program;
    QString m_error;
    // The mode's arguments as given: its option's value, then the rest.
    QStringList m_arguments;
    // The numbers read: IDs, seconds, percentages, milliseconds, by option.
    QHash<QString, double> m_numbers;
    QString m_replay;
    bool m_loop = false;
};

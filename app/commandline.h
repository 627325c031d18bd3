#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <iosfwd>

// What the command line asks for: the window (no options), a list of the
// input event nodes (--list), help (--help) or the version (--version).
// Parsing needs neither a QCoreApplication nor a display, so everything but
// the window runs without one, and a mistake never opens a window. Options
// that Qt takes for its GUI (-platform, -style, ...) are let through to it.
class CommandLine
{
public:
    enum class Action { OpenWindow, List, ShowHelp, ShowVersion, Refuse };

    // Exit statuses.
    static constexpr int Success = 0;
    static constexpr int NoReadableJoystick = 1; // --list found none
    static constexpr int UsageError = 2;

    // arguments as QCoreApplication::arguments() gives them: the program
    // first.
    explicit CommandLine(const QStringList &arguments);
    static QStringList arguments(int argc, char *argv[]);

    Action action() const { return m_action; }

    // Carries out any action but OpenWindow; returns the exit status. The
    // help text needs a QCoreApplication to exist.
    int run(std::ostream &out, std::ostream &err) const;

private:
    int list(std::ostream &out, std::ostream &err) const;

    QCommandLineParser m_parser;
    Action m_action = Action::OpenWindow;
    QString m_program;
    QString m_error;
    bool m_allHelp = false; // --help-all: Qt's own options too
};

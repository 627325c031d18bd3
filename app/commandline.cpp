#include "commandline.h"

#include "evdevjoysticks.h"
#include "reportcommand.h"

#include <QCoreApplication>

#include <algorithm>
#include <ostream>

namespace {

// Qt's own GUI options, taken by QApplication: accepted here and left alone.
const char *const QtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                          "display",  "style",              "stylesheet",    "qwindowgeometry",
                                          "qwindowtitle", "qwindowicon",    "session",       "name", "title"};
const char *const QtFlags[] = {"reverse", "nograb", "dograb", "sync", "widgetcount"};

} // namespace

static_assert(CommandLine::MaxReportId + 1 == EvdevJoysticks::MaxDevices);

CommandLine::CommandLine(const QStringList &arguments, const DisplayCheck::System &system)
{
    m_program = arguments.isEmpty() ? QStringLiteral("quivermark") : arguments.first().section('/', -1);
    m_parser.setApplicationDescription(
        QStringLiteral("Judge a joystick by eye: its buttons, axes and hat, live. Without options, opens the "
                       "window."));
    // Qt's GUI options are single-dash words (-platform).
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = m_parser.addHelpOption();
    const QCommandLineOption version = m_parser.addVersionOption();
    const QCommandLineOption list(
        QStringLiteral("list"),
        QStringLiteral("List every input event node considered, one a line: its joystick ID (or -), node, name, "
                       "vendor:product, bus, and ok or why it has no ID. Exits with 0 when a joystick can be "
                       "read, 1 otherwise."));
    m_parser.addOption(list);
    m_parser.addOption({QStringLiteral("details"), QStringLiteral("Open the device details window with the main "
                                                                  "window.")});
    m_parser.addOption({QStringLiteral("checks"), QStringLiteral("Open the device details window with the main "
                                                                 "window, on its checks: a verdict on each "
                                                                 "stick, trigger, hat, the buttons and the "
                                                                 "report timing.")});
    m_parser.addOption({QStringLiteral("report"),
                        QStringLiteral("Read joystick ID (0 to %1) for a while, without a window or a display, and "
                                       "print its details. Exits with 0 when it was read, 1 when the ID holds no "
                                       "readable joystick or it left while it was read (what it measured until "
                                       "then is printed).")
                            .arg(MaxReportId),
                        QStringLiteral("ID")});
    m_parser.addOption({QStringLiteral("seconds"),
                        QStringLiteral("How long --report reads (default 5, at least %1).").arg(MinReportSeconds),
                        QStringLiteral("N")});
    m_parser.addOption({QStringLiteral("json"), QStringLiteral("Print the --report as one JSON object.")});
    for (const char *name : QtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        m_parser.addOption(option);
    }
    for (const char *name : QtFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        m_parser.addOption(option);
    }

    if (!m_parser.parse(arguments)) {
        m_action = Action::Refuse;
        m_error = m_parser.errorText();
    } else if (!m_parser.positionalArguments().isEmpty()) {
        m_action = Action::Refuse;
        m_error = QStringLiteral("Unexpected argument '%1'.").arg(m_parser.positionalArguments().first());
    } else if (m_parser.isSet(help) || m_parser.isSet(QStringLiteral("help-all"))) {
        m_action = Action::ShowHelp;
        m_allHelp = m_parser.isSet(QStringLiteral("help-all"));
    } else if (m_parser.isSet(version)) {
        m_action = Action::ShowVersion;
    } else if (!readReportOptions()) {
        m_action = Action::Refuse;
    } else if (m_parser.isSet(list)) {
        m_action = Action::List;
    } else if (m_parser.isSet(QStringLiteral("report"))) {
        m_action = Action::Report;
    } else if (const QString missing = DisplayCheck::missing(arguments, system); !missing.isEmpty()) {
        m_action = Action::NoDisplay;
        m_error = QStringLiteral("no display found (%1): the window needs one; --list and --report work without "
                                 "one.")
                      .arg(missing);
    }
}

bool CommandLine::readReportOptions()
{
    const bool report = m_parser.isSet(QStringLiteral("report"));
    const bool seconds = m_parser.isSet(QStringLiteral("seconds"));
    // QCommandLineParser would take the last of each quietly.
    if (m_parser.values(QStringLiteral("report")).size() > 1) {
        m_error = QStringLiteral("--report is given more than once: choose one joystick ID.");
        return false;
    }
    if (m_parser.values(QStringLiteral("seconds")).size() > 1) {
        m_error = QStringLiteral("--seconds is given more than once: choose one time.");
        return false;
    }
    m_details = m_parser.isSet(QStringLiteral("details"));
    m_checks = m_parser.isSet(QStringLiteral("checks"));
    m_json = m_parser.isSet(QStringLiteral("json"));
    if (report) {
        bool ok = false;
        const QString text = m_parser.value(QStringLiteral("report"));
        m_reportId = text.toUInt(&ok);
        if (!ok || m_reportId > MaxReportId) {
            m_error = QStringLiteral("--report wants a joystick ID from 0 to %1, not '%2'.").arg(MaxReportId).arg(text);
            return false;
        }
    }
    if (seconds) {
        bool ok = false;
        const QString text = m_parser.value(QStringLiteral("seconds"));
        m_reportSeconds = text.toDouble(&ok);
        if (!ok || !(m_reportSeconds >= MinReportSeconds) || m_reportSeconds > MaxReportSeconds) {
            m_error = QStringLiteral("--seconds wants a number of seconds from %1 to %2, not '%3'.")
                          .arg(MinReportSeconds)
                          .arg(MaxReportSeconds)
                          .arg(text);
            return false;
        }
    }
    if (!report && (seconds || m_json)) {
        m_error = QStringLiteral("--seconds and --json go with --report.");
        return false;
    }
    const int actions = int(report) + int(m_details || m_checks) + int(m_parser.isSet(QStringLiteral("list")));
    if (actions > 1) {
        m_error = QStringLiteral("--list, --report and --details do different things: choose one.");
        return false;
    }
    return true;
}

QStringList CommandLine::arguments(int argc, char *argv[])
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

int CommandLine::run(std::ostream &out, std::ostream &err) const
{
    switch (m_action) {
    case Action::OpenWindow:
        break;
    case Action::List:
        return list(out, err);
    case Action::Report:
        return report(out, err);
    case Action::ShowHelp:
        out << helpText().toStdString();
        if (m_allHelp) {
            out << "\nQt's options for its windows are taken as well:";
            for (const char *name : QtOptionsWithValue)
                out << " -" << name;
            for (const char *name : QtFlags)
                out << " -" << name;
            out << "\n(see QGuiApplication and QApplication in the Qt documentation).\n";
        }
        return Success;
    case Action::ShowVersion:
        out << QCoreApplication::applicationName().toStdString() << ' '
            << QCoreApplication::applicationVersion().toStdString() << '\n';
        return Success;
    case Action::Refuse:
        err << m_program.toStdString() << ": " << m_error.toStdString() << '\n'
            << "Try '" << m_program.toStdString() << " --help' for the options.\n";
        return UsageError;
    case Action::NoDisplay:
        err << m_program.toStdString() << ": " << m_error.toStdString() << '\n';
        return Failure;
    }
    return UsageError;
}

int CommandLine::list(std::ostream &out, std::ostream &err) const
{
    const EvdevJoysticks joysticks;
    const std::vector<NodeReport> nodes = joysticks.nodes();
    out << formatNodeList(nodes);
    if (nodes.empty())
        err << m_program.toStdString() << ": no input event nodes (/dev/input/event*) found\n";
    const bool readable = std::any_of(nodes.begin(), nodes.end(), [](const NodeReport &node) {
        return node.verdict == NodeReport::Verdict::Joystick;
    });
    return readable ? Success : Failure;
}

QString CommandLine::helpText() const
{
    QString text = m_parser.helpText();
    // Qt writes the path the program was started with (build/quivermark,
    // /usr/bin/quivermark); the usage wants the command's name, as the
    // error messages have it.
    const QString usage = QStringLiteral("Usage: ");
    const QString started = usage + QCoreApplication::arguments().value(0);
    if (text.startsWith(started + QLatin1Char(' ')))
        text.replace(0, started.size(), usage + m_program);
    text += QStringLiteral(
        "\nExit status:\n"
        "  0  The window was closed, or the list or the report was printed.\n"
        "  1  --list found no readable joystick; --report's ID holds none, or its\n"
        "     joystick left while it was read (what it measured until then is\n"
        "     printed); no display was found for the window.\n"
        "  2  Bad arguments.\n");
    return text;
}

int CommandLine::report(std::ostream &out, std::ostream &err) const
{
    EvdevJoysticks joysticks;
    return runReport(joysticks, m_reportId, m_reportSeconds, m_json, out, err);
}

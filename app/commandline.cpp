#include "commandline.h"

#include "evdevjoystickservice.h"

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

CommandLine::CommandLine(const QStringList &arguments)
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
    } else if (m_parser.isSet(list)) {
        m_action = Action::List;
    }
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
    case Action::ShowHelp:
        out << m_parser.helpText().toStdString();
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
    }
    return UsageError;
}

int CommandLine::list(std::ostream &out, std::ostream &err) const
{
    const EvdevJoystickService service;
    const std::vector<NodeReport> nodes = service.nodes();
    out << formatNodeList(nodes);
    if (nodes.empty())
        err << m_program.toStdString() << ": no input event nodes (/dev/input/event*) found\n";
    const bool readable = std::any_of(nodes.begin(), nodes.end(), [](const NodeReport &node) {
        return node.verdict == NodeReport::Verdict::Joystick;
    });
    return readable ? Success : NoReadableJoystick;
}

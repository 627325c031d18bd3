#include "commandline.h"

#include "evdevjoysticks.h"
#include "evemureader.h"
#include "recordcommand.h"
#include "recordedjoysticks.h"
#include "forceeffect.h"
#include "reportcommand.h"
#include "rumblecommand.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <ostream>

namespace {

// Qt's own GUI options, taken by QApplication: accepted here and left alone.
const char *const QtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                          "display",  "style",              "stylesheet",    "qwindowgeometry",
                                          "qwindowtitle", "qwindowicon",    "session",       "name", "title"};
const char *const QtFlags[] = {"reverse", "nograb", "dograb", "sync", "widgetcount"};

} // namespace

static_assert(CommandLine::MaxRumbleMs == ForceEffect::LongestDuration.count());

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
                        QStringLiteral("How long --report reads (default 5, at least %1), or --record records (by "
                                       "default until Ctrl+C).")
                            .arg(MinReportSeconds),
                        QStringLiteral("N")});
    m_parser.addOption({QStringLiteral("json"), QStringLiteral("Print the --report as one JSON object.")});
    m_parser.addOption({QStringLiteral("record"),
                        QStringLiteral("--record ID FILE: record joystick ID (0 to %1) into FILE, without a window or a display: "
                                       "its description and every event it sends, with their timestamps, in the "
                                       "evemu format, for --seconds or until Ctrl+C. Exits with 0 when recorded, 1 "
                                       "when the ID holds no readable joystick or it left (FILE holds what it sent "
                                       "until then), 2 when FILE cannot be written.")
                            .arg(MaxReportId),
                        QStringLiteral("ID")});
    m_parser.addOption({QStringLiteral("force"), QStringLiteral("Let --record write over a file that exists.")});
    m_parser.addOption({QStringLiteral("replay"),
                        QStringLiteral("Replay the recording in FILE (evemu format) as joystick ID 0, in place of "
                                       "the devices: in the window, or for --report, which takes all of it (or its "
                                       "first --seconds) at once."),
                        QStringLiteral("FILE")});
    m_parser.addOption({QStringLiteral("loop"), QStringLiteral("Replay the recording again and again.")});
    m_parser.addOption({QStringLiteral("demo"),
                        QStringLiteral("Open the window on the demo recording of a flight stick, looped.")});
    m_parser.addOption({QStringLiteral("rumble"),
                        QStringLiteral("Play one rumble on joystick ID (0 to %1), without a window or a display, "
                                       "and wait for it to end. Exits with 0 when it played, 1 when the ID holds "
                                       "no joystick, it has no rumble or it cannot be opened for writing.")
                            .arg(MaxReportId),
                        QStringLiteral("ID")});
    m_parser.addOption({QStringLiteral("strong"),
                        QStringLiteral("The strong (heavy) motor of the --rumble, 0 to 100 % (default %1).")
                            .arg(ForceEffect::RumbleDefaultPercent),
                        QStringLiteral("PERCENT")});
    m_parser.addOption({QStringLiteral("weak"),
                        QStringLiteral("The weak (light) motor of the --rumble, 0 to 100 % (default %1).")
                            .arg(ForceEffect::RumbleDefaultPercent),
                        QStringLiteral("PERCENT")});
    m_parser.addOption({QStringLiteral("ms"),
                        QStringLiteral("How long the --rumble plays, 1 to %1 milliseconds (default %2).")
                            .arg(MaxRumbleMs)
                            .arg(ForceEffect::DefaultDuration.count()),
                        QStringLiteral("N")});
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
    } else if (const QStringList extra = m_parser.positionalArguments().mid(m_parser.isSet(QStringLiteral("record")) ? 1 : 0);
               !extra.isEmpty()) {
        // --record's file is its one positional argument.
        m_action = Action::Refuse;
        m_error = QStringLiteral("Unexpected argument '%1'.").arg(extra.first());
    } else if (m_parser.isSet(help) || m_parser.isSet(QStringLiteral("help-all"))) {
        m_action = Action::ShowHelp;
        m_allHelp = m_parser.isSet(QStringLiteral("help-all"));
    } else if (m_parser.isSet(version)) {
        m_action = Action::ShowVersion;
    } else if (!readReportOptions() || !readRecordingOptions() || !readRumbleOptions()) {
        m_action = Action::Refuse;
    } else if (m_parser.isSet(QStringLiteral("rumble"))) {
        m_action = Action::Rumble;
    } else if (m_parser.isSet(list)) {
        m_action = Action::List;
    } else if (m_parser.isSet(QStringLiteral("report"))) {
        m_action = Action::Report;
    } else if (m_parser.isSet(QStringLiteral("record"))) {
        m_action = Action::Record;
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
    m_secondsGiven = seconds;
    const bool record = m_parser.isSet(QStringLiteral("record"));
    if ((!report && m_json) || (!report && !record && seconds)) {
        m_error = QStringLiteral("--seconds goes with --report or --record, --json with --report.");
        return false;
    }
    const int actions = int(report) + int(m_details || m_checks) + int(m_parser.isSet(QStringLiteral("list")))
                        + int(record) + int(m_parser.isSet(QStringLiteral("rumble")));
    if (actions > 1) {
        m_error = QStringLiteral("--list, --report, --record, --rumble and --details (or --checks) do different things: choose one.");
        return false;
    }
    return true;
}

bool CommandLine::readRecordingOptions()
{
    const bool record = m_parser.isSet(QStringLiteral("record"));
    const bool replay = m_parser.isSet(QStringLiteral("replay"));
    const bool demo = m_parser.isSet(QStringLiteral("demo"));
    const bool report = m_parser.isSet(QStringLiteral("report"));
    for (const char *name : {"record", "replay"}) {
        if (m_parser.values(QString::fromLatin1(name)).size() > 1) {
            m_error = QStringLiteral("--%1 is given more than once: choose one.").arg(QString::fromLatin1(name));
            return false;
        }
    }
    m_force = m_parser.isSet(QStringLiteral("force"));
    m_loop = m_parser.isSet(QStringLiteral("loop"));
    if (record) {
        bool ok = false;
        const QString text = m_parser.value(QStringLiteral("record"));
        m_recordId = text.toUInt(&ok);
        if (!ok || m_recordId > MaxReportId) {
            m_error = QStringLiteral("--record wants a joystick ID from 0 to %1, not '%2'.").arg(MaxReportId).arg(text);
            return false;
        }
        m_recordFile = m_parser.positionalArguments().value(0);
        if (m_recordFile.isEmpty()) {
            m_error = QStringLiteral("--record wants a joystick ID and a file to write: --record ID FILE.");
            return false;
        }
    }
    if (m_force && !record) {
        m_error = QStringLiteral("--force goes with --record.");
        return false;
    }
    if (replay) {
        m_replay = m_parser.value(QStringLiteral("replay"));
        if (m_replay.isEmpty()) {
            m_error = QStringLiteral("--replay wants the file of a recording.");
            return false;
        }
    }
    if (int(replay) + int(demo) + int(record) + int(m_parser.isSet(QStringLiteral("list"))) > 1) {
        m_error = QStringLiteral("--replay, --demo, --record and --list do different things: choose one.");
        return false;
    }
    if (m_loop && !replay) {
        m_error = QStringLiteral("--loop goes with --replay.");
        return false;
    }
    if (m_loop && report) {
        m_error = QStringLiteral("--loop replays in the window; --report takes a recording once.");
        return false;
    }
    if (demo) {
        m_replay = demoRecording();
        m_loop = !report;
    }
    return true;
}

QString CommandLine::demoRecording()
{
    // The installed file beside a binary moved with its prefix first, then
    // where the build put it.
    const QString binary = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QStringList candidates{
        QFileInfo(binary).absolutePath() + QStringLiteral("/" QUIVERMARK_DEMO_FROM_BINARY),
        QStringLiteral(QUIVERMARK_DEMO_INSTALLED),
        QStringLiteral(QUIVERMARK_DEMO_BUILD),
    };
    for (const QString &path : candidates)
        if (QFileInfo(path).isFile())
            return QFileInfo(path).absoluteFilePath();
    // The reader says it is missing, naming where it belongs.
    return candidates[1];
}

bool CommandLine::readRumbleOptions()
{
    const bool rumble = m_parser.isSet(QStringLiteral("rumble"));
    // name, the value's home, its range, and what it is for the message.
    struct Number {
        const char *name;
        int *value;
        int lowest, highest;
        const char *wants;
    };
    const Number numbers[] = {
        {"strong", &m_strongPercent, 0, 100, "a percentage from 0 to 100"},
        {"weak", &m_weakPercent, 0, 100, "a percentage from 0 to 100"},
        {"ms", &m_rumbleMs, 1, MaxRumbleMs, "a number of milliseconds from 1 to 5000"},
    };
    for (const char *name : {"rumble", "strong", "weak", "ms"}) {
        if (m_parser.values(QString::fromLatin1(name)).size() > 1) {
            m_error = QStringLiteral("--%1 is given more than once: choose one.").arg(QLatin1String(name));
            return false;
        }
    }
    for (const Number &n : numbers) {
        const QString option = QString::fromLatin1(n.name);
        if (!m_parser.isSet(option))
            continue;
        if (!rumble) {
            m_error = QStringLiteral("--strong, --weak and --ms go with --rumble.");
            return false;
        }
        bool ok = false;
        const QString text = m_parser.value(option);
        const int value = text.toInt(&ok);
        if (!ok || value < n.lowest || value > n.highest) {
            m_error = QStringLiteral("--%1 wants %2, not '%3'.").arg(option, QLatin1String(n.wants), text);
            return false;
        }
        *n.value = value;
    }
    if (rumble) {
        bool ok = false;
        const QString text = m_parser.value(QStringLiteral("rumble"));
        m_rumbleId = text.toUInt(&ok);
        if (!ok || m_rumbleId > MaxReportId) {
            m_error = QStringLiteral("--rumble wants a joystick ID from 0 to %1, not '%2'.").arg(MaxReportId).arg(text);
            return false;
        }
        if (m_parser.isSet(QStringLiteral("replay")) || m_parser.isSet(QStringLiteral("demo"))
            || m_parser.isSet(QStringLiteral("record"))) {
            m_error = QStringLiteral("--rumble plays on a device: not with --replay, --demo or --record.");
            return false;
        }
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
    case Action::Record:
        return record(out, err);
    case Action::Rumble:
        return rumble(out, err);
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
        "  0  The window was closed, the list or the report was printed, or the\n"
        "     rumble played.\n"
        "  1  --list found no readable joystick; --report's ID holds none, or its\n"
        "     joystick left while it was read (what it measured until then is\n"
        "     printed); --rumble's ID holds none, it has no rumble or it cannot\n"
        "     be opened for writing; no display was found for the window.\n"
        "  2  Bad arguments.\n"
        "--record exits with 0 when it recorded until the end, 1 when the ID holds\n"
        "no readable joystick or it left (the file holds what it sent until then),\n"
        "2 when the file cannot be written or exists without --force. A recording\n"
        "that cannot be read (--replay, --demo) exits with 2.\n");
    return text;
}

int CommandLine::report(std::ostream &out, std::ostream &err) const
{
    if (!m_replay.isEmpty()) {
        const std::string path = QFile::encodeName(m_replay).toStdString();
        Recording recording;
        EvemuReader::Error error;
        if (!EvemuReader::readFile(path, &recording, &error)) {
            err << m_program.toStdString() << ": " << error.text() << '\n';
            return UsageError;
        }
        RecordedJoysticks replay(std::move(recording), path);
        return runRecordedReport(replay, m_reportId, m_secondsGiven ? std::optional(m_reportSeconds) : std::nullopt,
                                 m_json, out, err);
    }
    EvdevJoysticks joysticks;
    return runReport(joysticks, m_reportId, m_reportSeconds, m_json, out, err);
}

int CommandLine::record(std::ostream &out, std::ostream &err) const
{
    EvdevJoysticks joysticks;
    return runRecord(joysticks, m_recordId, QFile::encodeName(m_recordFile).toStdString(),
                     m_secondsGiven ? std::optional(m_reportSeconds) : std::nullopt, m_force, out, err);
}

int CommandLine::rumble(std::ostream &out, std::ostream &err) const
{
    EvdevJoysticks joysticks;
    return runRumble(joysticks, m_rumbleId, m_strongPercent, m_weakPercent, std::chrono::milliseconds(m_rumbleMs),
                     out, err);
}

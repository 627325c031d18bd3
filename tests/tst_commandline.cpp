// The command line without devices: what each set of arguments asks for,
// what it prints and its exit status, and when the window is refused for
// want of a display (with the system's answers made up). --list itself
// runs against emulated devices in cli_quivermark.sh, --report in
// e2e_report.sh.
#include "application.h"
#include "commandline.h"
#include "displaycheck.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sstream>

Q_DECLARE_METATYPE(CommandLine::Action)

namespace {

const QString ExitStatuses = QStringLiteral(
    "Exit status:\n"
    "  0  The window was closed, the list or the report was printed, or the\n"
    "     rumble played.\n"
    "  1  --list found no readable joystick; --report's ID holds none, or its\n"
    "     joystick left while it was read (what it measured until then is\n"
    "     printed); --rumble's ID holds none, it has no rumble or it cannot\n"
    "     be opened for writing; no display was found for the window.\n"
    "  2  Bad arguments.");

// An X display that answers, whatever the machine running the test has.
DisplayCheck::System withDisplay()
{
    DisplayCheck::System system;
    system.variable = [](const char *name) { return qstrcmp(name, "DISPLAY") == 0 ? QStringLiteral(":0") : QString(); };
    system.answers = [](DisplayCheck::Server, const QString &) { return true; };
    return system;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setApplicationIdentity(); }
    void actions_data();
    void actions();
    void details_data();
    void details();
    void checks_data();
    void checks();
    void display_data();
    void display();
    void replay_data();
    void replay();
    void demoIsFound();
    void replayReport_data();
    void replayReport();
};

void TestCommandLine::actions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // what stdout must hold ("" for nothing at all)
    QTest::addColumn<QString>("err");

    using A = CommandLine::Action;
    const QString usage = QStringLiteral("Usage: ");
    QTest::newRow("no options: the window") << QStringList{} << A::OpenWindow << -1 << "" << "";
    QTest::newRow("Qt's GUI options go to Qt") << QStringList{"-platform", "offscreen", "-reverse", "-style=fusion"}
                                               << A::OpenWindow << -1 << "" << "";
    QTest::newRow("--list") << QStringList{"--list"} << A::List << -1 << "" << "";
    QTest::newRow("--list with a Qt option") << QStringList{"-platform", "xcb", "--list"} << A::List << -1 << "" << "";
    QTest::newRow("--help") << QStringList{"--help"} << A::ShowHelp << 0 << "--list" << "";
    QTest::newRow("--help's usage line names the program, not its path")
        << QStringList{"--help"} << A::ShowHelp << 0 << "Usage: quivermark [options]" << "";
    QTest::newRow("--help lists the exit statuses") << QStringList{"--help"} << A::ShowHelp << 0 << ExitStatuses << "";
    QTest::newRow("-h") << QStringList{"-h"} << A::ShowHelp << 0 << usage << "";
    QTest::newRow("--help-all names Qt's options") << QStringList{"--help-all"} << A::ShowHelp << 0 << "-platform"
                                                   << "";
    QTest::newRow("--version") << QStringList{"--version"} << A::ShowVersion << 0 << "Quivermark 1.0\n" << "";
    QTest::newRow("-v") << QStringList{"-v"} << A::ShowVersion << 0 << "Quivermark 1.0\n" << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << A::Refuse << 2 << ""
                                    << "quivermark: Unknown option 'bogus'.\n"
                                       "Try 'quivermark --help' for the options.\n";
    QTest::newRow("unknown single-dash option") << QStringList{"-x"} << A::Refuse << 2 << ""
                                                << "Unknown option 'x'";
    QTest::newRow("a value where none is taken") << QStringList{"--list=3"} << A::Refuse << 2 << "" << "list";
    QTest::newRow("a Qt option without its value") << QStringList{"-platform"} << A::Refuse << 2 << ""
                                                   << "platform";
    QTest::newRow("an argument") << QStringList{"/dev/input/event3"} << A::Refuse << 2 << ""
                                 << "Unexpected argument '/dev/input/event3'.";
    QTest::newRow("a mistake wins over --help") << QStringList{"--help", "--bogus"} << A::Refuse << 2 << ""
                                                << "bogus";

    QTest::newRow("--details: the window") << QStringList{"--details"} << A::OpenWindow << -1 << "" << "";
    QTest::newRow("--checks: the window") << QStringList{"--checks"} << A::OpenWindow << -1 << "" << "";
    QTest::newRow("--report") << QStringList{"--report", "0"} << A::Report << -1 << "" << "";
    QTest::newRow("--report with all its options") << QStringList{"--report=15", "--seconds", "0.5", "--json"}
                                                   << A::Report << -1 << "" << "";
    QTest::newRow("--seconds at its least") << QStringList{"--report", "0", "--seconds", "0.1"} << A::Report << -1
                                            << "" << "";
    QTest::newRow("--report without an ID") << QStringList{"--report"} << A::Refuse << 2 << ""
                                            << "Missing value after '--report'.";
    QTest::newRow("--report with a word") << QStringList{"--report", "x"} << A::Refuse << 2 << ""
                                          << "quivermark: --report wants a joystick ID from 0 to 15, not 'x'.\n"
                                             "Try 'quivermark --help' for the options.\n";
    QTest::newRow("--report beyond the IDs") << QStringList{"--report", "17"} << A::Refuse << 2 << ""
                                             << "from 0 to 15, not '17'";
    QTest::newRow("--report 16, one past the last ID") << QStringList{"--report", "16"} << A::Refuse << 2 << ""
                                                       << "from 0 to 15, not '16'";
    QTest::newRow("--report twice") << QStringList{"--report", "0", "--report", "1"} << A::Refuse << 2 << ""
                                    << "quivermark: --report is given more than once: choose one joystick ID.\n"
                                       "Try 'quivermark --help' for the options.\n";
    QTest::newRow("--report twice, the same ID") << QStringList{"--report=0", "--report", "0"} << A::Refuse << 2
                                                 << "" << "--report is given more than once";
    QTest::newRow("--seconds twice") << QStringList{"--report", "0", "--seconds", "1", "--seconds=2"} << A::Refuse
                                     << 2 << "" << "--seconds is given more than once: choose one time.";
    QTest::newRow("--report with a negative ID") << QStringList{"--report", "-1"} << A::Refuse << 2 << ""
                                                 << "not '-1'";
    QTest::newRow("--seconds of 0") << QStringList{"--report", "0", "--seconds", "0"} << A::Refuse << 2 << ""
                                    << "quivermark: --seconds wants a number of seconds from 0.1 to 86400, not '0'.\n"
                                       "Try 'quivermark --help' for the options.\n";
    QTest::newRow("--seconds below 0.1") << QStringList{"--report", "0", "--seconds", "0.01"} << A::Refuse << 2 << ""
                                         << "from 0.1 to 86400, not '0.01'";
    QTest::newRow("--seconds just below 0.1") << QStringList{"--report", "0", "--seconds", "0.0999"} << A::Refuse
                                              << 2 << "" << "not '0.0999'";
    QTest::newRow("--seconds beyond a day") << QStringList{"--report", "0", "--seconds", "86401"} << A::Refuse << 2
                                            << "" << "not '86401'";
    QTest::newRow("--seconds not a number") << QStringList{"--report", "0", "--seconds", "nan"} << A::Refuse << 2
                                            << "" << "not 'nan'";
    QTest::newRow("--seconds without --report") << QStringList{"--seconds", "3"} << A::Refuse << 2 << ""
                                                << "--seconds goes with --report or --record, --json with --report.";
    QTest::newRow("--json without --report") << QStringList{"--json"} << A::Refuse << 2 << ""
                                             << "--json with --report";
    QTest::newRow("--details and --report") << QStringList{"--details", "--report", "0"} << A::Refuse << 2 << ""
                                            << "choose one";
    QTest::newRow("--list and --report") << QStringList{"--list", "--report", "0"} << A::Refuse << 2 << ""
                                         << "choose one";

    QTest::newRow("--record") << QStringList{"--record", "0", "stick.evemu"} << A::Record << -1 << "" << "";
    QTest::newRow("--record with all its options")
        << QStringList{"--record=15", "stick.evemu", "--seconds", "2.5", "--force"} << A::Record << -1 << "" << "";
    QTest::newRow("--record needs no display: -platform xcb")
        << QStringList{"-platform", "xcb", "--record", "1", "a"} << A::Record << -1 << "" << "";
    QTest::newRow("--record without a file") << QStringList{"--record", "0"} << A::Refuse << 2 << ""
                                             << "quivermark: --record wants a joystick ID and a file to write: "
                                                "--record ID FILE.\n"
                                                "Try 'quivermark --help' for the options.\n";
    QTest::newRow("--record with two files") << QStringList{"--record", "0", "a", "b"} << A::Refuse << 2 << ""
                                             << "Unexpected argument 'b'.";
    QTest::newRow("--record beyond the IDs") << QStringList{"--record", "16", "a"} << A::Refuse << 2 << ""
                                             << "--record wants a joystick ID from 0 to 15, not '16'.";
    QTest::newRow("--record twice") << QStringList{"--record", "0", "a", "--record", "1"} << A::Refuse << 2 << ""
                                    << "--record is given more than once";
    QTest::newRow("--record with --json") << QStringList{"--record", "0", "a", "--json"} << A::Refuse << 2 << ""
                                          << "--json with --report";
    QTest::newRow("--record and --report") << QStringList{"--record", "0", "a", "--report", "0"} << A::Refuse << 2
                                           << "" << "choose one";
    QTest::newRow("--record and --details") << QStringList{"--record", "0", "a", "--details"} << A::Refuse << 2
                                            << "" << "choose one";
    QTest::newRow("--force without --record") << QStringList{"--force"} << A::Refuse << 2 << ""
                                              << "--force goes with --record.";
    QTest::newRow("--replay: the window") << QStringList{"--replay", "stick.evemu"} << A::OpenWindow << -1 << ""
                                          << "";
    QTest::newRow("--replay with --report") << QStringList{"--replay", "stick.evemu", "--report", "0", "--json"}
                                            << A::Report << -1 << "" << "";
    QTest::newRow("--replay without a file") << QStringList{"--replay"} << A::Refuse << 2 << ""
                                             << "Missing value after '--replay'.";
    QTest::newRow("--replay twice") << QStringList{"--replay", "a", "--replay=b"} << A::Refuse << 2 << ""
                                    << "--replay is given more than once";
    QTest::newRow("--loop without --replay") << QStringList{"--loop"} << A::Refuse << 2 << ""
                                             << "--loop goes with --replay.";
    QTest::newRow("--loop with --report") << QStringList{"--replay", "a", "--loop", "--report", "0"} << A::Refuse
                                          << 2 << "" << "--report takes a recording once";
    QTest::newRow("--replay and --record") << QStringList{"--replay", "a", "--record", "0", "b"} << A::Refuse << 2
                                           << "" << "choose one";
    QTest::newRow("--replay and --list") << QStringList{"--replay", "a", "--list"} << A::Refuse << 2 << ""
                                         << "choose one";
    QTest::newRow("--demo and --replay") << QStringList{"--demo", "--replay", "a"} << A::Refuse << 2 << ""
                                         << "choose one";
    QTest::newRow("--demo") << QStringList{"--demo"} << A::OpenWindow << -1 << "" << "";
    QTest::newRow("--demo with --report") << QStringList{"--demo", "--report", "0"} << A::Report << -1 << "" << "";
    QTest::newRow("--rumble") << QStringList{"--rumble", "0"} << A::Rumble << -1 << "" << "";
    QTest::newRow("--rumble with all its options")
        << QStringList{"--rumble=15", "--strong", "0", "--weak", "100", "--ms", "5000"} << A::Rumble << -1 << "" << "";
    QTest::newRow("--ms at its least") << QStringList{"--rumble", "0", "--ms", "1"} << A::Rumble << -1 << "" << "";
    QTest::newRow("--rumble without an ID") << QStringList{"--rumble"} << A::Refuse << 2 << ""
                                            << "Missing value after '--rumble'.";
    QTest::newRow("--rumble beyond the IDs")
        << QStringList{"--rumble", "16"} << A::Refuse << 2 << ""
        << "quivermark: --rumble wants a joystick ID from 0 to 15, not '16'.\n"
           "Try 'quivermark --help' for the options.\n";
    QTest::newRow("--strong above 100") << QStringList{"--rumble", "0", "--strong", "101"} << A::Refuse << 2 << ""
                                        << "--strong wants a percentage from 0 to 100, not '101'.";
    QTest::newRow("--weak below 0") << QStringList{"--rumble", "0", "--weak", "-1"} << A::Refuse << 2 << ""
                                    << "--weak wants a percentage from 0 to 100, not '-1'.";
    QTest::newRow("--strong not a number") << QStringList{"--rumble", "0", "--strong", "half"} << A::Refuse << 2
                                           << "" << "not 'half'";
    QTest::newRow("--ms beyond 5 s") << QStringList{"--rumble", "0", "--ms", "5001"} << A::Refuse << 2 << ""
                                     << "--ms wants a number of milliseconds from 1 to 5000, not '5001'.";
    QTest::newRow("--ms of 0") << QStringList{"--rumble", "0", "--ms", "0"} << A::Refuse << 2 << "" << "not '0'";
    QTest::newRow("--ms twice") << QStringList{"--rumble", "0", "--ms", "100", "--ms", "200"} << A::Refuse << 2
                                << "" << "--ms is given more than once";
    QTest::newRow("--strong without --rumble") << QStringList{"--strong", "20"} << A::Refuse << 2 << ""
                                               << "--strong, --weak and --ms go with --rumble.";
    QTest::newRow("--ms with --report") << QStringList{"--report", "0", "--ms", "20"} << A::Refuse << 2 << ""
                                        << "go with --rumble";
    QTest::newRow("--rumble and --report") << QStringList{"--rumble", "0", "--report", "0"} << A::Refuse << 2 << ""
                                           << "choose one";
    QTest::newRow("--rumble and --details") << QStringList{"--rumble", "0", "--details"} << A::Refuse << 2 << ""
                                            << "choose one";
    QTest::newRow("--checks and --report") << QStringList{"--checks", "--report", "0"} << A::Refuse << 2 << ""
                                           << "choose one";
    QTest::newRow("--checks and --list") << QStringList{"--list", "--checks"} << A::Refuse << 2 << ""
                                         << "choose one";
}

void TestCommandLine::replay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file"); // how the file's path ends; "" for none
    QTest::addColumn<bool>("loop");
    QTest::addColumn<bool>("details");
    QTest::newRow("the devices") << QStringList{} << "" << false << false;
    QTest::newRow("--replay") << QStringList{"--replay", "stick.evemu"} << "stick.evemu" << false << false;
    QTest::newRow("--replay --loop --details") << QStringList{"--replay=stick.evemu", "--loop", "--details"}
                                               << "stick.evemu" << true << true;
    QTest::newRow("--demo loops") << QStringList{"--demo"} << "/flightstick.evemu" << true << false;
    QTest::newRow("--demo --details") << QStringList{"--demo", "--details"} << "/flightstick.evemu"
                                      << true << true;
}

void TestCommandLine::replay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(bool, loop);
    QFETCH(bool, details);
    const CommandLine command(QStringList{"/usr/bin/quivermark"} + arguments, withDisplay());
    QCOMPARE(command.action(), CommandLine::Action::OpenWindow);
    if (file.isEmpty())
        QCOMPARE(command.replayFile(), QString());
    else
        QVERIFY2(command.replayFile().endsWith(file), qPrintable(command.replayFile()));
    QCOMPARE(command.loop(), loop);
    QCOMPARE(command.openDetails(), details);
}

void TestCommandLine::demoIsFound()
{
    // The build tree's copy, where the test runs before anything is
    // installed; never a path that is not there.
    const QString demo = CommandLine::demoRecording();
    QVERIFY2(QFileInfo(demo).isFile(), qPrintable(demo));
}

void TestCommandLine::replayReport_data()
{
    QTest::addColumn<QByteArray>("text"); // the recording's file
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // "FILE" stands for the file's path

    // Button 1 held from 0.5 s for 100 ms; X moves every 10 ms for 1 s.
    QByteArray stick = "N: Stick\nI: 0003 046d c215 0110\nB: 00 0b\nB: 01 00 00 00 00 00 00 00 00\n"
                       "B: 01 00 00 00 00 00 00 00 00\nB: 01 00 00 00 00 00 00 00 00\n"
                       "B: 01 00 00 00 00 00 00 00 00\nB: 01 00 00 00 00 01 00 00 00\n"
                       "B: 03 01 00 00 00 00 00 00 00\nA: 00 0 1023 0 0 0\n";
    for (int k = 0; k <= 100; ++k) {
        stick += QStringLiteral("E: %1.%2 0003 0000 %3\n").arg(k / 100).arg(k % 100 * 10000, 6, 10, QLatin1Char('0'))
                     .arg(k % 2 ? 600 : 400).toLatin1();
        if (k == 50)
            stick += "E: 0.500000 0001 0120 1\n";
        if (k == 60)
            stick += "E: 0.600000 0001 0120 0\n";
        stick += QStringLiteral("E: %1.%2 0000 0000 0\n").arg(k / 100).arg(k % 100 * 10000, 6, 10, QLatin1Char('0'))
                     .toLatin1();
    }
    QTest::newRow("all of it") << stick << QStringList{"--report", "0"} << 0
                               << "Quivermark details of joystick ID 0, over 1.0 s" << "";
    QTest::newRow("its reports") << stick << QStringList{"--report", "0"} << 0
                                 << "Reports: 100 per second, interval p50 10.000 ms, p99 10.000 ms; 101 since reset, "
                                    "0 lost (SYN_DROPPED)" << "";
    QTest::newRow("the button") << stick << QStringList{"--report", "0"} << 0 << "BTN_TRIGGER    no        1      0"
                                << "";
    QTest::newRow("its driver") << stick << QStringList{"--report", "0"} << 0 << "Driver:         recording" << "";
    // After the last event it rests: a second of no reports.
    QTest::newRow("its first 3 s") << stick << QStringList{"--report", "0", "--seconds", "3"} << 0
                                   << "Reports: 0 per second, interval p50 10.000 ms, p99 10.000 ms; 101 since reset"
                                   << "";
    QTest::newRow("its first half second") << stick << QStringList{"--report", "0", "--seconds", "0.5", "--json"} << 0
                                           << "\"count\": 51," << "";
    // Taken in at once, a pause is a pause, not a clock that jumped ahead.
    const QByteArray paused = stick + "E: 4.000000 0003 0000 0700\nE: 4.000000 0000 0000 0000\n";
    QTest::newRow("a pause of 3 s") << paused << QStringList{"--report", "0"} << 0 << "Pauses: 1, longest " << "";
    QTest::newRow("a pause of 3 s, no clock step") << paused << QStringList{"--report", "0"} << 0
                                                   << "; clock steps 0\n" << "";
    QTest::newRow("no device at ID 1") << stick << QStringList{"--report", "1"} << 1 << ""
                                       << "quivermark: ID 1 holds no readable joystick.\n";
    QTest::newRow("a file that does not read")
        << QByteArray("N: Stick\nI: 0003 046d c215 0110\nB: 00 0b\nE: 0.1 0003 0005 4\n")
        << QStringList{"--report", "0"} << 2 << ""
        << "quivermark: FILE:4: an event of code 0x05 (ABS_RZ) of type 0x03 (EV_ABS), which the B: 03 lines do not "
           "declare\n";
    QTest::newRow("no file") << QByteArray() << QStringList{"--report", "0"} << 2 << "" << "quivermark: FILE: ";
}

void TestCommandLine::replayReport()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stick.evemu"));
    if (!text.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    err.replace(QStringLiteral("FILE"), path);
    const CommandLine command(QStringList{"/usr/bin/quivermark", "--replay", path} + options, withDisplay());
    QCOMPARE(command.action(), CommandLine::Action::Report);
    std::ostringstream printed, complaints;
    const int got = command.run(printed, complaints);
    const QString o = QString::fromStdString(printed.str()), e = QString::fromStdString(complaints.str());
    QVERIFY2(got == status, qPrintable(QStringLiteral("status %1: %2").arg(got).arg(e)));
    if (out.isEmpty())
        QCOMPARE(o, QString());
    else
        QVERIFY2(o.contains(out), qPrintable(o));
    if (err.isEmpty())
        QCOMPARE(e, QString());
    else if (err.endsWith('\n'))
        QCOMPARE(e, err);
    else
        QVERIFY2(e.startsWith(err), qPrintable(e));
}

void TestCommandLine::details_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("details");
    QTest::newRow("the window alone") << QStringList{} << false;
    QTest::newRow("--details") << QStringList{"--details"} << true;
    QTest::newRow("--details with a Qt option") << QStringList{"-platform", "offscreen", "--details"} << true;
}

void TestCommandLine::details()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, details);
    const CommandLine command(QStringList{"/usr/bin/quivermark"} + arguments, withDisplay());
    QCOMPARE(command.action(), CommandLine::Action::OpenWindow);
    QCOMPARE(command.openDetails(), details);
}

void TestCommandLine::checks_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("checks");
    QTest::newRow("the window alone") << QStringList{} << false;
    QTest::newRow("--details") << QStringList{"--details"} << false;
    QTest::newRow("--checks") << QStringList{"--checks"} << true;
    QTest::newRow("--checks with --details") << QStringList{"--details", "--checks"} << true;
    QTest::newRow("--checks with a Qt option") << QStringList{"--checks", "-platform", "offscreen"} << true;
}

void TestCommandLine::checks()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, checks);
    const CommandLine command(QStringList{"/usr/bin/quivermark"} + arguments, withDisplay());
    QCOMPARE(command.action(), CommandLine::Action::OpenWindow);
    QCOMPARE(command.openChecks(), checks);
}

void TestCommandLine::display_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment"); // NAME=value
    QTest::addColumn<QStringList>("answering");   // the displays that answer: X names, Wayland socket paths
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("err"); // what stderr must hold ("" for nothing at all)

    using A = CommandLine::Action;
    const QString fix = QStringLiteral(": the window needs one; --list and --report work without one.\n");
    const QString unset = QStringLiteral("quivermark: no display found (DISPLAY is not set)") + fix;
    const QStringList wayland{"XDG_RUNTIME_DIR=/run/user/1000"};
    QTest::newRow("no display") << QStringList{} << QStringList{} << QStringList{} << A::NoDisplay << unset;
    QTest::newRow("--details without a display") << QStringList{"--details"} << QStringList{} << QStringList{}
                                                 << A::NoDisplay << unset;
    QTest::newRow("--checks without a display") << QStringList{"--checks"} << QStringList{} << QStringList{}
                                                << A::NoDisplay << unset;
    QTest::newRow("DISPLAY set but empty") << QStringList{} << QStringList{"DISPLAY="} << QStringList{""}
                                           << A::NoDisplay << unset;
    QTest::newRow("an X display") << QStringList{} << QStringList{"DISPLAY=:5"} << QStringList{":5"} << A::OpenWindow
                                  << "";
    QTest::newRow("an X display that does not answer")
        << QStringList{"--details"} << QStringList{"DISPLAY=:99"} << QStringList{":5"} << A::NoDisplay
        << "quivermark: no display found (the X display \":99\" cannot be opened)" + fix;
    QTest::newRow("-display names the X display") << QStringList{"-display", ":7"} << QStringList{"DISPLAY=:99"}
                                                  << QStringList{":7"} << A::OpenWindow << "";
    QTest::newRow("--display names the X display")
        << QStringList{"--display", ":7"} << QStringList{} << QStringList{":7"} << A::OpenWindow << "";
    QTest::newRow("-display naming one that does not answer")
        << QStringList{"-display", ":8"} << QStringList{"DISPLAY=:7"} << QStringList{":7"} << A::NoDisplay
        << "the X display \":8\" cannot be opened";
    QTest::newRow("QT_QPA_PLATFORM=offscreen needs none") << QStringList{} << QStringList{"QT_QPA_PLATFORM=offscreen"}
                                                          << QStringList{} << A::OpenWindow << "";
    QTest::newRow("-platform offscreen needs none") << QStringList{"-platform", "offscreen", "--details"}
                                                    << QStringList{} << QStringList{} << A::OpenWindow << "";
    QTest::newRow("-platform xcb wins over QT_QPA_PLATFORM")
        << QStringList{"-platform", "xcb"} << QStringList{"QT_QPA_PLATFORM=offscreen"} << QStringList{}
        << A::NoDisplay << unset;
    QTest::newRow("QT_QPA_PLATFORM=xcb") << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb"} << QStringList{}
                                         << A::NoDisplay << unset;
    QTest::newRow("a Wayland display") << QStringList{} << wayland + QStringList{"WAYLAND_DISPLAY=wayland-1"}
                                       << QStringList{"/run/user/1000/wayland-1"} << A::OpenWindow << "";
    QTest::newRow("a Wayland session's first display")
        << QStringList{} << wayland + QStringList{"XDG_SESSION_TYPE=wayland"} << QStringList{"/run/user/1000/wayland-0"}
        << A::OpenWindow << "";
    QTest::newRow("a Wayland display that does not answer, no X")
        << QStringList{} << wayland + QStringList{"WAYLAND_DISPLAY=wayland-1"} << QStringList{} << A::NoDisplay
        << "quivermark: no display found (the Wayland display \"wayland-1\" cannot be opened, and DISPLAY is not "
           "set)" + fix;
    QTest::newRow("a dead Wayland display, X answering")
        << QStringList{} << wayland + QStringList{"WAYLAND_DISPLAY=wayland-1", "DISPLAY=:0"} << QStringList{":0"}
        << A::OpenWindow << "";
    QTest::newRow("QT_QPA_PLATFORM=wayland without one")
        << QStringList{} << wayland + QStringList{"QT_QPA_PLATFORM=wayland", "DISPLAY=:0"} << QStringList{":0"}
        << A::NoDisplay << "(WAYLAND_DISPLAY is not set)";
    QTest::newRow("a Wayland socket by its path") << QStringList{} << QStringList{"WAYLAND_DISPLAY=/tmp/w"}
                                                  << QStringList{"/tmp/w"} << A::OpenWindow << "";
    QTest::newRow("a Wayland socket handed over") << QStringList{} << QStringList{"WAYLAND_SOCKET=5"}
                                                  << QStringList{} << A::NoDisplay << unset;
    QTest::newRow("a Wayland socket handed over in a Wayland session")
        << QStringList{} << QStringList{"WAYLAND_SOCKET=5", "XDG_SESSION_TYPE=wayland"} << QStringList{}
        << A::OpenWindow << "";
    QTest::newRow("a list of platforms, one needing none")
        << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb;offscreen"} << QStringList{} << A::OpenWindow << "";
    QTest::newRow("a platform with its arguments") << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb:nograb"}
                                                   << QStringList{} << A::NoDisplay << unset;
    QTest::newRow("--list needs no display") << QStringList{"--list"} << QStringList{} << QStringList{} << A::List
                                             << "";
    QTest::newRow("--report needs no display") << QStringList{"--report", "0"} << QStringList{} << QStringList{}
                                               << A::Report << "";
    QTest::newRow("--help needs no display") << QStringList{"--help"} << QStringList{} << QStringList{}
                                             << A::ShowHelp << "";
    QTest::newRow("a mistake is told first") << QStringList{"--bogus"} << QStringList{} << QStringList{}
                                             << A::Refuse << "Unknown option 'bogus'";
}

void TestCommandLine::display()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(QStringList, answering);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, err);

    QStringList asked;
    DisplayCheck::System system;
    system.variable = [&](const char *name) {
        for (const QString &pair : environment)
            if (pair.section('=', 0, 0) == QLatin1String(name))
                return pair.section('=', 1);
        return QString();
    };
    system.answers = [&](DisplayCheck::Server, const QString &display) {
        asked << display;
        return answering.contains(display);
    };
    const CommandLine command(QStringList{"/usr/bin/quivermark"} + arguments, system);
    QCOMPARE(command.action(), action);
    // Only the window looks for a display.
    if (action != CommandLine::Action::OpenWindow && action != CommandLine::Action::NoDisplay)
        QCOMPARE(asked, QStringList());
    if (action == CommandLine::Action::OpenWindow)
        return;
    std::ostringstream printed, complaints;
    const int status = command.run(printed, complaints);
    if (action == CommandLine::Action::NoDisplay) {
        QCOMPARE(status, 1);
        QCOMPARE(QString::fromStdString(printed.str()), QString());
    }
    const QString e = QString::fromStdString(complaints.str());
    if (err.endsWith('\n'))
        QCOMPARE(e, err);
    else
        QVERIFY2(e.contains(err), qPrintable(e));
    if (action == CommandLine::Action::NoDisplay)
        QCOMPARE(e.count('\n'), 1);
}

void TestCommandLine::actions()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    const CommandLine command(QStringList{"/usr/bin/quivermark"} + arguments, withDisplay());
    QCOMPARE(command.action(), action);
    if (status < 0)
        return; // the window, the list and the report are not run here
    std::ostringstream printed, complaints;
    QCOMPARE(command.run(printed, complaints), status);
    const QString o = QString::fromStdString(printed.str()), e = QString::fromStdString(complaints.str());
    if (out.isEmpty())
        QCOMPARE(o, QString());
    else if (out.endsWith('\n'))
        QCOMPARE(o, out);
    else
        QVERIFY2(o.contains(out), qPrintable(o));
    if (err.isEmpty())
        QCOMPARE(e, QString());
    else if (err.endsWith('\n'))
        QCOMPARE(e, err);
    else
        QVERIFY2(e.contains(err), qPrintable(e));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"

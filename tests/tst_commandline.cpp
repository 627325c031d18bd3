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
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <sstream>

// Builds CommandLine objects from made-up argument lists and compares the action they settle on,
// the text they print and the status run() returns with tables of expected values. A slot ending
// in _data fills rows that Qt Test hands one by one to the slot of the same name, which makes the
// command and checks it. The environment and the displays that answer come in through a
// DisplayCheck::System, so they are the row's and not the machine's. The help text is cut into
// lines and held against CommandLine::modes() and CommandLine::options(). The metatype lets an
// Action travel through a table column.
Q_DECLARE_METATYPE(CommandLine::Action)

namespace {

// The help text has to end with exactly this, line breaks and indents included: optionsListed()
// compares it with endsWith(). Whoever changes an exit status or its wording in the program has to
// change it here too.
const QString ExitStatuses = QStringLiteral(
    "\nExit status:\n"
    "  0  The window was closed; --list found a readable joystick; --report read its\n"
    "     joystick; --record recorded until --seconds or Ctrl+C; --rumble played;\n"
    "     --calibrate set the values; --hwdb printed the lines; --help or --version\n"
    "     printed.\n"
    "  1  The window found no display; --list found no readable joystick; --report's\n"
    "     ID holds no readable joystick, or it left while it was read (what was\n"
    "     measured until then is printed); --record's ID holds no readable joystick,\n"
    "     or it left (FILE holds what it sent until then); --rumble's ID holds no\n"
    "     joystick, it has no rumble or it cannot be opened for writing;\n"
    "     --calibrate's ID holds no joystick, its node refused the values (for the\n"
    "     reason printed) or it left; --hwdb's ID holds no joystick.\n"
    "  2  Bad arguments; --record cannot write FILE, or FILE exists without --force;\n"
    "     --replay's FILE does not read as a recording; --demo's recording does not\n"
    "     read; --calibrate's values do not fit: a minimum not below its maximum, an\n"
    "     axis the device lacks, a number out of range.\n");

// An X display that answers, whatever the machine running the test has.
DisplayCheck::System withDisplay()
{
    // Any variable but DISPLAY reads as a null string, so no Qt platform or Wayland setting of the
    // machine leaks into a row. Since any server asked is said to answer, a command that wants the
    // window gets OpenWindow and not NoDisplay.
    DisplayCheck::System system;
    system.variable = [](const char *name) { return qstrcmp(name, "DISPLAY") == 0 ? QStringLiteral(":0") : QString(); };
    system.answers = [](DisplayCheck::Server, const QString &) { return true; };
    return system;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs a slot once for each row its
// _data partner added. addCombinations() stands outside the slots because it is a helper of
// actions_data(); as a slot it would be run as a test of its own, with no columns to fill.
class TestCommandLine : public QObject
{
    Q_OBJECT

    static void addCombinations();

private slots:
    // Qt Test calls this slot once before the others, so the application's identity is set before
    // the first command line is built.
    void initTestCase() { setApplicationIdentity(); }
    void actions_data();
    void actions();
    void usageLines();
    void optionsListed();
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

// A row gives the arguments after the program's name and what must come of them. The expected
// texts are compared as strictly as they are written: one that ends in a line break must be the
// whole output, any other non-empty one need only occur in it. A new row should end in a line
// break when the full message matters.
void TestCommandLine::actions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    // The status run() must return, or -1 for a row that checks the action alone: actions() then
    // returns before run(), and the row's out and err are not looked at.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // what stdout must hold ("" for nothing at all)
    QTest::addColumn<QString>("err");

    using A = CommandLine::Action;
    const QString usage = QStringLiteral("Usage:\n");
    QTest::newRow("no options: the window") << QStringList{} << A::OpenWindow << -1 << "" << "";
    // Three shapes of Qt option at once: a value as the next word, a flag without a value, and a
    // value joined with an equals sign. If \"offscreen\" were not taken as the value of -platform,
    // it would be left over and refused as an unexpected argument.
    QTest::newRow("Qt's GUI options go to Qt") << QStringList{"-platform", "offscreen", "-reverse", "-style=fusion"}
                                               << A::OpenWindow << -1 << "" << "";
    QTest::newRow("--list") << QStringList{"--list"} << A::List << -1 << "" << "";
    QTest::newRow("--list with a Qt option") << QStringList{"-platform", "xcb", "--list"} << A::List << -1 << "" << "";
    QTest::newRow("--help") << QStringList{"--help"} << A::ShowHelp << 0 << "--list" << "";
    // The command is built with the path /usr/bin/quivermark as its first word, so this row fails
    // if the usage line prints that word as it came.
    QTest::newRow("--help's usage line names the program, not its path")
        << QStringList{"--help"} << A::ShowHelp << 0 << "Usage:\n  quivermark [--details | --checks]" << "";
    QTest::newRow("-h") << QStringList{"-h"} << A::ShowHelp << 0 << usage + "  quivermark [" << "";
    QTest::newRow("--help-all names Qt's options") << QStringList{"--help-all"} << A::ShowHelp << 0 << "-platform"
                                                   << "";
    // The line break at the end makes this an exact comparison: the version is the whole of
    // stdout, with nothing before or after it.
    QTest::newRow("--version") << QStringList{"--version"} << A::ShowVersion << 0 << "Quivermark 1.0\n" << "";
    QTest::newRow("-v") << QStringList{"-v"} << A::ShowVersion << 0 << "Quivermark 1.0\n" << "";
    // Both lines are compared exactly, the reason first and then the hint at --help. Most refusals
    // below quote just a part of the reason, and the hint is not checked again in those rows.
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
    // The arguments are checked as a whole before --help is obeyed, so a mistyped option beside it
    // is told and not passed over.
    QTest::newRow("a mistake wins over --help") << QStringList{"--help", "--bogus"} << A::Refuse << 2 << ""
                                                << "bogus";

    QTest::newRow("--calibrate, one axis") << QStringList{"--calibrate", "0", "ABS_X=0:1023"} << A::Calibrate << -1
                                           << "" << "";
    // The ID 15 is the last one allowed and is joined with an equals sign here. The axis values
    // come with two, three and four numbers, and a minimum may be negative.
    QTest::newRow("--calibrate, every form")
        << QStringList{"--calibrate=15", "ABS_X=-512:511", "ABS_Y=0:1023:4", "ABS_RZ=3:235:0:8"} << A::Calibrate
        << -1 << "" << "";
    // The ID alone is not enough: at least one AXIS=VALUES word has to follow it, and the message
    // shows the whole form.
    QTest::newRow("--calibrate without values") << QStringList{"--calibrate", "0"} << A::Refuse << 2 << ""
                                                << "quivermark: --calibrate wants a joystick ID and axis values: "
                                                   "--calibrate ID AXIS=VALUES...\n"
                                                   "Try 'quivermark --help' for the options.\n";
    QTest::newRow("--calibrate beyond the IDs") << QStringList{"--calibrate", "16", "ABS_X=0:1"} << A::Refuse << 2
                                                << "" << "--calibrate wants a joystick ID from 0 to 15, not '16'.";
    // The first axis is good and the second is not, so the check has to go through the list and
    // not stop at the first word. Equal bounds count as wrong too: 500 is not below 500.
    QTest::newRow("--calibrate, min not below max")
        << QStringList{"--calibrate", "0", "ABS_X=0:1023", "ABS_Y=500:500"} << A::Refuse << 2 << ""
        << "quivermark: --calibrate: ABS_Y's minimum 500 is not below its maximum 500.\n"
           "Try 'quivermark --help' for the options.\n";
    // 4294967296 is 2 to the power of 32, which cut down to 32 bits would become 0. The message
    // quotes the number as typed, so it has to be checked against the range before it is narrowed
    // to an int.
    QTest::newRow("--calibrate, a number out of range")
        << QStringList{"--calibrate", "0", "ABS_X=0:4294967296"} << A::Refuse << 2 << ""
        << "--calibrate: ABS_X's maximum 4294967296 is out of range: -2147483648 to 2147483647.";
    QTest::newRow("--calibrate, not an axis") << QStringList{"--calibrate", "0", "X=0:1"} << A::Refuse << 2 << ""
                                              << "--calibrate: 'X' is not the name of an axis";
    // This pair has a refusal of its own that gives the reason, instead of the general one about
    // two modes that do different things. addCombinations() expects the same sentence through
    // withoutRecordings.
    QTest::newRow("--calibrate with --replay")
        << QStringList{"--calibrate", "0", "ABS_X=0:1", "--replay", "a.evemu"} << A::Refuse << 2 << ""
        << "quivermark: --calibrate sets the values of a device's own axes: a recording (--replay, --demo) has "
           "nothing to calibrate.";
    QTest::newRow("--hwdb with --demo") << QStringList{"--demo", "--hwdb", "0"} << A::Refuse << 2 << ""
                                        << "quivermark: --hwdb prints the values of a device's own axes: a "
                                           "recording (--replay, --demo) has nothing to calibrate.";
    QTest::newRow("--hwdb") << QStringList{"--hwdb", "3"} << A::Hwdb << -1 << "" << "";
    // Unlike --calibrate, --hwdb takes its ID and nothing more, so a word that --calibrate would
    // accept is left over here.
    QTest::newRow("--hwdb with a word after it") << QStringList{"--hwdb", "3", "ABS_X=0:1"} << A::Refuse << 2 << ""
                                                 << "Unexpected argument 'ABS_X=0:1'.";
    QTest::newRow("--details: the window") << QStringList{"--details"} << A::OpenWindow << -1 << "" << "";
    QTest::newRow("--checks: the window") << QStringList{"--checks"} << A::OpenWindow << -1 << "" << "";
    QTest::newRow("--report") << QStringList{"--report", "0"} << A::Report << -1 << "" << "";
    QTest::newRow("--report with all its options") << QStringList{"--report=15", "--seconds", "0.5", "--json"}
                                                   << A::Report << -1 << "" << "";
    // The lower bound belongs to the range: 0.1 is taken, while the rows below refuse 0.0999 and
    // 0.01.
    QTest::newRow("--seconds at its least") << QStringList{"--report", "0", "--seconds", "0.1"} << A::Report << -1
                                            << "" << "";
    // Here the value is absent altogether. An empty value, as in --report=, is a different case
    // with a message of its own further down.
    QTest::newRow("--report without an ID") << QStringList{"--report"} << A::Refuse << 2 << ""
                                            << "Missing value after '--report'.";
    QTest::newRow("--report with a word") << QStringList{"--report", "x"} << A::Refuse << 2 << ""
                                          << "quivermark: --report wants a joystick ID from 0 to 15, not 'x'.\n"
                                             "Try 'quivermark --help' for the options.\n";
    QTest::newRow("--report beyond the IDs") << QStringList{"--report", "17"} << A::Refuse << 2 << ""
                                             << "from 0 to 15, not '17'";
    // The IDs run from 0 to 15, so 16 is the first one refused; a check written with the wrong
    // comparison would pass the row with 17 and fail this one.
    QTest::newRow("--report 16, one past the last ID") << QStringList{"--report", "16"} << A::Refuse << 2 << ""
                                                       << "from 0 to 15, not '16'";
    QTest::newRow("--report twice") << QStringList{"--report", "0", "--report", "1"} << A::Refuse << 2 << ""
                                    << "quivermark: --report is given more than once: choose one.\n"
                                       "Try 'quivermark --help' for the options.\n";
    // Repeating an option that takes a value is refused even when both values agree, and the two
    // ways of writing it count as the same option.
    QTest::newRow("--report twice, the same ID") << QStringList{"--report=0", "--report", "0"} << A::Refuse << 2
                                                 << "" << "--report is given more than once";
    QTest::newRow("--seconds twice") << QStringList{"--report", "0", "--seconds", "1", "--seconds=2"} << A::Refuse
                                     << 2 << "" << "quivermark: --seconds is given more than once: choose one.\n"
                                                 "Try 'quivermark --help' for the options.\n";
    // The word after --report is its value even when it begins with a dash, so the refusal speaks
    // of the ID and not of an unknown option.
    QTest::newRow("--report with a negative ID") << QStringList{"--report", "-1"} << A::Refuse << 2 << ""
                                                 << "not '-1'";
    QTest::newRow("--seconds of 0") << QStringList{"--report", "0", "--seconds", "0"} << A::Refuse << 2 << ""
                                    << "quivermark: --seconds wants a number of seconds from 0.1 to 86400, not '0'.\n"
                                       "Try 'quivermark --help' for the options.\n";
    QTest::newRow("--seconds below 0.1") << QStringList{"--report", "0", "--seconds", "0.01"} << A::Refuse << 2 << ""
                                         << "from 0.1 to 86400, not '0.01'";
    // Rounded to one decimal, 0.0999 would be 0.1 and pass. The row holds the check to the number
    // as typed.
    QTest::newRow("--seconds just below 0.1") << QStringList{"--report", "0", "--seconds", "0.0999"} << A::Refuse
                                              << 2 << "" << "not '0.0999'";
    // A day has 24 * 3600 = 86400 seconds, so 86401 is the first whole number beyond the limit.
    QTest::newRow("--seconds beyond a day") << QStringList{"--report", "0", "--seconds", "86401"} << A::Refuse << 2
                                            << "" << "not '86401'";
    // \"nan\" can be read as a floating-point number, and it compares false with both bounds. A
    // check that only asks whether the value is too small or too large would let it through.
    QTest::newRow("--seconds not a number") << QStringList{"--report", "0", "--seconds", "nan"} << A::Refuse << 2
                                            << "" << "not 'nan'";
    // An option used without its mode is answered with the modes it belongs to and with what to
    // add, arguments included. When another mode is present the message ends differently, as the
    // rows with --details below show.
    QTest::newRow("--seconds without --report") << QStringList{"--seconds", "3"} << A::Refuse << 2 << ""
                                                << "quivermark: --seconds goes with --report or --record; add --report ID or "
                                                   "--record ID FILE.\n"
                                                   "Try 'quivermark --help' for the options.\n";
    QTest::newRow("--json without --report") << QStringList{"--json"} << A::Refuse << 2 << ""
                                             << "quivermark: --json goes with --report; add --report ID.\n"
                                                "Try 'quivermark --help' for the options.\n";
    QTest::newRow("--details and --report") << QStringList{"--details", "--report", "0"} << A::Refuse << 2 << ""
                                            << "--details goes with the window, --replay or --demo, not with "
                                               "--report.";
    QTest::newRow("--list and --report") << QStringList{"--list", "--report", "0"} << A::Refuse << 2 << ""
                                         << "quivermark: --list and --report do different things: choose one.\n"
                                            "Try 'quivermark --help' for the options.\n";

    QTest::newRow("--record") << QStringList{"--record", "0", "stick.evemu"} << A::Record << -1 << "" << "";
    QTest::newRow("--record with all its options")
        << QStringList{"--record=15", "stick.evemu", "--seconds", "2.5", "--force"} << A::Record << -1 << "" << "";
    QTest::newRow("--record needs no display: -platform xcb")
        << QStringList{"-platform", "xcb", "--record", "1", "a"} << A::Record << -1 << "" << "";
    QTest::newRow("--record without a file") << QStringList{"--record", "0"} << A::Refuse << 2 << ""
                                             << "quivermark: --record wants a joystick ID and a file: "
                                                "--record ID FILE.\n"
                                                "Try 'quivermark --help' for the options.\n";
    // --record takes its ID as the option's value and one file as a further argument. The second
    // file is the first word too many, and it is the one named.
    QTest::newRow("--record with two files") << QStringList{"--record", "0", "a", "b"} << A::Refuse << 2 << ""
                                             << "Unexpected argument 'b'.";
    QTest::newRow("--record beyond the IDs") << QStringList{"--record", "16", "a"} << A::Refuse << 2 << ""
                                             << "--record wants a joystick ID from 0 to 15, not '16'.";
    // The second --record brings an ID but no file. The repetition is told, and not a missing or
    // surplus argument.
    QTest::newRow("--record twice") << QStringList{"--record", "0", "a", "--record", "1"} << A::Refuse << 2 << ""
                                    << "--record is given more than once: choose one.";
    QTest::newRow("--record with --json") << QStringList{"--record", "0", "a", "--json"} << A::Refuse << 2 << ""
                                          << "--json goes with --report, not with --record.";
    // The refusal names the modes in a fixed order and not as typed: --record comes first on this
    // command line and second in the message.
    QTest::newRow("--record and --report") << QStringList{"--record", "0", "a", "--report", "0"} << A::Refuse << 2
                                           << "" << "--report and --record do different things: choose one.";
    QTest::newRow("--record and --details") << QStringList{"--record", "0", "a", "--details"} << A::Refuse << 2
                                            << "" << "--details goes with the window, --replay or --demo, not with "
                                                     "--record.";
    QTest::newRow("--force without --record") << QStringList{"--force"} << A::Refuse << 2 << ""
                                              << "--force goes with --record; add --record ID FILE.";
    QTest::newRow("--replay: the window") << QStringList{"--replay", "stick.evemu"} << A::OpenWindow << -1 << ""
                                          << "";
    // A recording is a mode when it stands alone and opens the window, but beside --report it only
    // says where the joystick comes from. The action is then Report; replayReport() runs such
    // commands for real.
    QTest::newRow("--replay with --report") << QStringList{"--replay", "stick.evemu", "--report", "0", "--json"}
                                            << A::Report << -1 << "" << "";
    QTest::newRow("--replay without a file") << QStringList{"--replay"} << A::Refuse << 2 << ""
                                             << "Missing value after '--replay'.";
    QTest::newRow("--replay twice") << QStringList{"--replay", "a", "--replay=b"} << A::Refuse << 2 << ""
                                    << "--replay is given more than once: choose one.";
    QTest::newRow("--loop without --replay") << QStringList{"--loop"} << A::Refuse << 2 << ""
                                             << "--loop goes with --replay; add --replay FILE.";
    // --replay is there, yet --loop is refused: with --report present the mode is the report, and
    // --loop belongs to the window that replays a file.
    QTest::newRow("--loop with --report") << QStringList{"--replay", "a", "--loop", "--report", "0"} << A::Refuse
                                          << 2 << "" << "--loop goes with --replay, not with --report.";
    QTest::newRow("--replay and --record") << QStringList{"--replay", "a", "--record", "0", "b"} << A::Refuse << 2
                                           << "" << "--record and --replay do different things: choose one.";
    QTest::newRow("--replay and --list") << QStringList{"--replay", "a", "--list"} << A::Refuse << 2 << ""
                                         << "--list and --replay do different things: choose one.";
    QTest::newRow("--demo and --replay") << QStringList{"--demo", "--replay", "a"} << A::Refuse << 2 << ""
                                         << "--replay and --demo do different things: choose one.";
    // With three modes typed, --report could go with either recording, so the clash to tell is the
    // one between the two recordings.
    QTest::newRow("--demo, --replay and --report") << QStringList{"--demo", "--replay", "a", "--report", "0"}
                                                   << A::Refuse << 2 << ""
                                                   << "--replay and --demo do different things: choose one.";
    QTest::newRow("--demo") << QStringList{"--demo"} << A::OpenWindow << -1 << "" << "";
    QTest::newRow("--demo with --report") << QStringList{"--demo", "--report", "0"} << A::Report << -1 << "" << "";
    QTest::newRow("--rumble") << QStringList{"--rumble", "0"} << A::Rumble << -1 << "" << "";
    // Both ends of the percentages, the upper end of the milliseconds and the last ID, in one row
    // that must be accepted. The rows after it go one step beyond these limits.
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
    // As with --report, a value that begins with a dash is read as the value and then refused for
    // its range.
    QTest::newRow("--weak below 0") << QStringList{"--rumble", "0", "--weak", "-1"} << A::Refuse << 2 << ""
                                    << "--weak wants a percentage from 0 to 100, not '-1'.";
    QTest::newRow("--strong not a number") << QStringList{"--rumble", "0", "--strong", "half"} << A::Refuse << 2
                                           << "" << "not 'half'";
    QTest::newRow("--ms beyond 5 s") << QStringList{"--rumble", "0", "--ms", "5001"} << A::Refuse << 2 << ""
                                     << "--ms wants a number of milliseconds from 1 to 5000, not '5001'.";
    QTest::newRow("--ms of 0") << QStringList{"--rumble", "0", "--ms", "0"} << A::Refuse << 2 << "" << "not '0'";
    QTest::newRow("--ms twice") << QStringList{"--rumble", "0", "--ms", "100", "--ms", "200"} << A::Refuse << 2
                                << "" << "--ms is given more than once: choose one.";
    QTest::newRow("--strong without --rumble") << QStringList{"--strong", "20"} << A::Refuse << 2 << ""
                                               << "--strong goes with --rumble; add --rumble ID.";
    QTest::newRow("--ms with --report") << QStringList{"--report", "0", "--ms", "20"} << A::Refuse << 2 << ""
                                        << "--ms goes with --rumble, not with --report.";
    QTest::newRow("--rumble and --report") << QStringList{"--rumble", "0", "--report", "0"} << A::Refuse << 2 << ""
                                           << "--report and --rumble do different things: choose one.";
    QTest::newRow("--rumble and --details") << QStringList{"--rumble", "0", "--details"} << A::Refuse << 2 << ""
                                            << "--details goes with the window, --replay or --demo, not with "
                                               "--rumble.";
    QTest::newRow("--checks and --report") << QStringList{"--checks", "--report", "0"} << A::Refuse << 2 << ""
                                           << "--checks goes with the window, --replay or --demo, not with "
                                              "--report.";
    QTest::newRow("--checks and --list") << QStringList{"--list", "--checks"} << A::Refuse << 2 << ""
                                         << "--checks goes with the window, --replay or --demo, not with --list.";

    // --json does not go with --list, but --help is obeyed before the options are checked against
    // the mode. Only mistakes that need no mode to be seen, such as an unknown option, come before
    // --help.
    QTest::newRow("--help wins over what goes with it") << QStringList{"--help", "--json", "--list"} << A::ShowHelp
                                                        << 0 << usage + "  quivermark [" << "";
    QTest::newRow("--version wins over a mode") << QStringList{"--list", "--version"} << A::ShowVersion << 0
                                                << "Quivermark 1.0\n" << "";
    // The order typed does not matter: --version comes first here and the help is printed all the
    // same.
    QTest::newRow("--help and --version: the help") << QStringList{"--version", "--help"} << A::ShowHelp << 0
                                                    << usage + "  quivermark [" << "";
    // A stray word counts as a mistake of the same kind as an unknown option, so --help does not
    // hide it.
    QTest::newRow("--help with an argument") << QStringList{"--help", "a"} << A::Refuse << 2 << ""
                                             << "Unexpected argument 'a'.";
    // The option has a value here, but an empty one. The message asks for an ID and shows the
    // form, since quoting an empty value in \"not ''\" would tell the user little.
    QTest::newRow("--report's ID empty") << QStringList{"--report="} << A::Refuse << 2 << ""
                                         << "quivermark: --report wants a joystick ID: --report ID.\n"
                                            "Try 'quivermark --help' for the options.\n";
    QTest::newRow("--report's ID a fraction") << QStringList{"--report", "1.5"} << A::Refuse << 2 << ""
                                              << "--report wants a joystick ID from 0 to 15, not '1.5'.";
    QTest::newRow("--record's file empty") << QStringList{"--record", "0", ""} << A::Refuse << 2 << ""
                                           << "--record wants a joystick ID and a file: --record ID FILE.";
    // Two things are wrong, the ID and the missing file. The ID is told first, so the user is not
    // sent to add a file to a command that would be refused again.
    QTest::newRow("--record with a word for an ID, no file") << QStringList{"--record", "x"} << A::Refuse << 2 << ""
                                                             << "--record wants a joystick ID from 0 to 15, not 'x'.";
    QTest::newRow("--replay's file empty") << QStringList{"--replay="} << A::Refuse << 2 << ""
                                           << "quivermark: --replay wants a file: --replay FILE.\n"
                                              "Try 'quivermark --help' for the options.\n";
    // The empty file name is refused too where the recording serves --report; otherwise the report
    // could be taken from the real devices without a word.
    QTest::newRow("--replay's file empty for --report") << QStringList{"--report", "0", "--replay="} << A::Refuse
                                                        << 2 << "" << "--replay wants a file: --replay FILE.";
    // \"inf\" reads as a floating-point number as well. It lies above 86400, so unlike \"nan\" it
    // is caught by an ordinary comparison with the upper bound.
    QTest::newRow("--seconds infinite") << QStringList{"--record", "0", "a", "--seconds", "inf"} << A::Refuse << 2
                                        << "" << "--seconds wants a number of seconds from 0.1 to 86400, not 'inf'.";
    // Seconds may have a fraction, milliseconds may not: 2.5 lies between 1 and 5000 and is still
    // refused.
    QTest::newRow("--ms a fraction") << QStringList{"--rumble", "0", "--ms", "2.5"} << A::Refuse << 2 << ""
                                     << "--ms wants a number of milliseconds from 1 to 5000, not '2.5'.";
    QTest::newRow("--weak twice") << QStringList{"--rumble", "0", "--weak", "1", "--weak", "1"} << A::Refuse << 2
                                  << "" << "--weak is given more than once: choose one.";
    QTest::newRow("--rumble twice") << QStringList{"--rumble", "0", "--rumble", "0"} << A::Refuse << 2 << ""
                                    << "--rumble is given more than once: choose one.";
    // An option without a value says the same thing however often it is typed, so repeating it is
    // harmless. The refusal of repeats is for options whose values could disagree.
    QTest::newRow("a flag twice is the flag") << QStringList{"--list", "--list"} << A::List << -1 << "" << "";
    QTest::newRow("--details and --checks together") << QStringList{"--checks", "--details"} << A::OpenWindow << -1
                                                     << "" << "";

    // Adds its rows to this same table, so it has to come after the addColumn() calls above.
    addCombinations();
}

// Every option with every mode, and every two modes together: taken, or
// refused with what it goes with. Written out here as the help describes
// them, apart from the program's own table.
void TestCommandLine::addCombinations()
{
    using A = CommandLine::Action;
    // One mode as typed on the command line, with what the help says may go with it. The fields
    // feed both loops below: the first crosses the modes with the options, the second crosses the
    // modes with each other.
    struct Mode {
        QString name; // as a refusal names it
        // Complete and valid by itself, with its ID and file where it wants them, so that a
        // refusal in a row can come from the combination alone. The window is the mode with
        // nothing typed.
        QStringList typed;
        A action;
        // Holds options and, for --report, the two recordings it can read from. Names have their
        // dashes here because they are compared with the first word typed and with other modes'
        // names.
        QStringList takes;
        QString withoutRecordings; // its refusal of --replay and --demo, if it has one
    };
    // The order matters. The window has to stay first, since the loop over pairs skips index 0,
    // and the others stand in the order in which a refusal names two of them. A new mode belongs
    // at the place the program gives it.
    const Mode modes[] = {
        {"the window", {}, A::OpenWindow, {"--details", "--checks"}, {}},
        {"--list", {"--list"}, A::List, {}, {}},
        {"--report", {"--report", "3"}, A::Report, {"--seconds", "--json", "--replay", "--demo"}, {}},
        {"--record", {"--record", "3", "a.evemu"}, A::Record, {"--seconds", "--force"}, {}},
        {"--replay", {"--replay", "a.evemu"}, A::OpenWindow, {"--loop", "--details", "--checks"}, {}},
        {"--demo", {"--demo"}, A::OpenWindow, {"--details", "--checks"}, {}},
        {"--rumble", {"--rumble", "3"}, A::Rumble, {"--strong", "--weak", "--ms"}, {}},
        {"--calibrate", {"--calibrate", "3", "ABS_X=0:9"}, A::Calibrate, {}, "--calibrate sets the values of a "
         "device's own axes: a recording (--replay, --demo) has nothing to calibrate."},
        {"--hwdb", {"--hwdb", "3"}, A::Hwdb, {}, "--hwdb prints the values of a device's own axes: a recording "
         "(--replay, --demo) has nothing to calibrate."},
    };
    // One option with a valid value where it needs one, and the two pieces of its refusal.
    struct Option {
        QStringList typed;
        // \"add\" is used only in the sentence for a command line without a mode. It is empty for
        // --details and --checks because the window takes both, so they are not refused there.
        QString goesWith, add;
    };
    const Option options[] = {
        {{"--seconds", "1"}, "--report or --record", "--report ID or --record ID FILE"},
        {{"--json"}, "--report", "--report ID"},
        {{"--force"}, "--record", "--record ID FILE"},
        {{"--loop"}, "--replay", "--replay FILE"},
        {{"--details"}, "the window, --replay or --demo", ""},
        {{"--checks"}, "the window, --replay or --demo", ""},
        {{"--strong", "20"}, "--rumble", "--rumble ID"},
        {{"--weak", "20"}, "--rumble", "--rumble ID"},
        {{"--ms", "20"}, "--rumble", "--rumble ID"},
    };
    // Ends in a line break, so the refusals built with it are compared with the whole of stderr
    // and not searched for in it.
    const QString tryHelp = QStringLiteral("\nTry 'quivermark --help' for the options.\n");
    // Nine modes by nine options give 81 rows. A row is either taken, with the mode's own action,
    // or refused with a sentence put together from the two tables.
    for (const Mode &mode : modes) {
        for (const Option &option : options) {
            const QString row = QStringLiteral("%1 with %2").arg(mode.name, option.typed.first());
            const QStringList arguments = mode.typed + option.typed;
            // Only the option's name is looked up, without its value. For --report with --seconds
            // the row becomes \"--report 3 --seconds 1\" and expects Report; for --list with
            // --seconds the lookup fails and a refusal is built.
            if (mode.takes.contains(option.typed.first())) {
                QTest::newRow(qPrintable(row)) << arguments << mode.action << -1 << "" << "";
                continue;
            }
            // Without a mode the user is told what to add, as in \"--json goes with --report; add
            // --report ID.\" With one, the message names the mode in the way, as in \"--json goes
            // with --report, not with --list.\"
            const QString refusal = mode.typed.isEmpty()
                ? QStringLiteral("%1 goes with %2; add %3.").arg(option.typed.first(), option.goesWith, option.add)
                : QStringLiteral("%1 goes with %2, not with %3.").arg(option.typed.first(), option.goesWith, mode.name);
            QTest::newRow(qPrintable(row)) << arguments << A::Refuse << 2 << "" << "quivermark: " + refusal + tryHelp;
        }
    }
    // The modes in the order the refusal names them.
    for (std::size_t a = 1; a < std::size(modes); ++a) {
        // Starting b after a gives each pair once, 28 pairs for the eight modes that have
        // something to type. The first of a pair is therefore the one the refusal names first.
        for (std::size_t b = a + 1; b < std::size(modes); ++b) {
            const Mode &first = modes[a], &second = modes[b];
            const QString row = QStringLiteral("%1 with %2").arg(first.name, second.name);
            // Asking the first mode is enough as the table stands: only --report takes other
            // modes, and both of them come after it. A mode that took an earlier one would need
            // the question asked the other way round as well.
            if (first.takes.contains(second.name)) {
                QTest::newRow(qPrintable(row)) << first.typed + second.typed << first.action << -1 << "" << "";
                continue;
            }
            // A recording stands before --calibrate and --hwdb in the table, so it is the first of
            // the pair and the refusal belongs to the second. For --demo with --hwdb the row types
            // \"--hwdb 3 --demo\" and expects the sentence of --hwdb.
            const bool recording = first.name == "--replay" || first.name == "--demo";
            if (recording && !second.withoutRecordings.isEmpty()) {
                QTest::newRow(qPrintable(row)) << second.typed + first.typed << A::Refuse << 2 << ""
                                               << "quivermark: " + second.withoutRecordings + tryHelp;
                continue;
            }
            // The two are typed in reverse, so the order in the message cannot simply be copied
            // from the command line. For --record with --calibrate both ABS_X=0:9 and a.evemu are
            // left as arguments; the exact comparison then demands that the clash of modes is told
            // before any surplus word.
            QTest::newRow(qPrintable(row))
                << second.typed + first.typed << A::Refuse << 2 << ""
                << "quivermark: " + first.name + " and " + second.name + " do different things: choose one." + tryHelp;
        }
    }
}

namespace {

// Looks the option up by its name without dashes, and gives a null pointer for a name the program
// does not have; callers check that before they use it. The pointer leads into the list options()
// gives, so that list has to outlive the call.
const CommandLine::Option *optionNamed(const QString &name)
{
    for (const CommandLine::Option &option : CommandLine::options())
        if (option.name() == name)
            return &option;
    return nullptr;
}

// --help's text, and its parts: the usage lines, the options' lines.
QString help()
{
    // Asks for the text directly, without run(). The path as the first word is the same one the
    // other commands here are built with.
    const CommandLine command(QStringList{"/usr/bin/quivermark", "--help"}, withDisplay());
    return command.helpText();
}

// Returns the lines below a heading up to the next blank line, or to the end of the text if there
// is none. A missing heading gives an empty list, which the callers notice because they then miss
// the lines they look for.
QStringList part(const QString &heading)
{
    const QString text = help();
    const qsizetype start = text.indexOf(heading + '\n');
    if (start < 0)
        return {};
    // Taking \"Usage:\\n  a\\n  b\\n\\n\" as the text, start is 0 and the blank line is found at
    // 14. The heading and its line break take 7 characters, so 14 - 0 - 6 - 1 = 7 are kept, which
    // is \"  a\\n  b\".
    const qsizetype end = text.indexOf(QStringLiteral("\n\n"), start);
    return text.mid(start + heading.size() + 1, end < 0 ? -1 : end - start - heading.size() - 1).split('\n');
}

} // namespace

// Reads the usage lines back into modes, arguments and options and compares them with
// CommandLine::modes(), so the help cannot drift from what the program accepts. The first loop
// files the lines under their modes; the second takes each mode of the program and checks the line
// found for it.
void TestCommandLine::usageLines()
{
    const QStringList lines = part(QStringLiteral("Usage:"));
    QVERIFY(help().startsWith(QStringLiteral("Usage:\n")));
    // The mode (or modes, as alternatives) each line begins with, and what
    // follows: its arguments, then its options in brackets.
    QHash<QString, QString> lineOf;
    for (const QString &line : lines) {
        QVERIFY2(line.startsWith(QStringLiteral("  quivermark")), qPrintable(line));
        const QString body = line.mid(QStringLiteral("  quivermark").size()).trimmed();
        // What stands before the first bracket names the mode. It is empty for the window's line,
        // which begins with a bracket straight after the program's name, and that line is filed
        // under an empty key.
        const QString head = body.section('[', 0, 0).trimmed();
        // A line may serve several modes: a head of the form \"A X | B\" is filed twice, under A
        // and under B, with the same whole line. The arguments are cut off the key by taking its
        // first word.
        for (const QString &mode : head.isEmpty() ? QStringList{QString()} : head.split(QStringLiteral(" | "))) {
            const QString option = mode.section(' ', 0, 0);
            // A second line for a mode would silently replace the first in the hash, so it is
            // caught before the insert.
            QVERIFY2(!lineOf.contains(option), qPrintable(QStringLiteral("two lines for '%1'").arg(option)));
            lineOf.insert(option, line);
        }
    }
    // Equal sizes here and a hit for each mode in the loop below mean together that there is no
    // line for a mode the program does not have.
    QCOMPARE(lineOf.size(), CommandLine::modes().size());
    for (const CommandLine::Mode &mode : CommandLine::modes()) {
        const QString option = mode.option.isEmpty() ? QString() : QStringLiteral("--") + mode.option;
        QVERIFY2(lineOf.contains(option), qPrintable(option));
        const QString line = lineOf.value(option);
        const QString body = line.mid(QStringLiteral("  quivermark").size()).trimmed();
        if (!option.isEmpty()) {
            // Picks out the alternative that belongs to this mode and splits it into the option
            // and its arguments: \"--record ID FILE\" becomes three words. The trim is needed
            // because the text before a bracket ends in a space, which would count as an empty
            // word.
            QStringList words;
            for (const QString &alternative : body.section('[', 0, 0).split(QStringLiteral(" | ")))
                if (alternative.section(' ', 0, 0) == option)
                    words = alternative.trimmed().split(' ');
            // value(0) gives an empty string when no alternative matched, so the comparison fails
            // properly instead of reading past the end of an empty list.
            QCOMPARE(words.value(0), option);
            const CommandLine::Option *own = optionNamed(mode.option);
            QVERIFY(own);
            // The option's own value counts as one and the mode's further arguments are added. In
            // \"--record ID FILE\" the ID is the value and FILE an argument: 1 + 1 = 2 words after
            // the option.
            const qsizetype arguments = (own->value != CommandLine::Value::None) + mode.arguments.size();
            QCOMPARE(words.size() - 1, arguments);
            // Placeholders are written in capitals. A word that changes when put in upper case is
            // not one, such as a stray word of description.
            for (const QString &word : words.mid(1))
                QCOMPARE(word, word.toUpper());
        }
        // Catches what stands between an opening bracket and the next closing one, so brackets
        // inside brackets would not be understood.
        const QRegularExpression bracket(QStringLiteral("\\[([^\\]]*)\\]"));
        QStringList groups;
        for (const QRegularExpressionMatch &match : bracket.globalMatch(line))
            groups << match.captured(1);
        // One pair of brackets stands for one group in the mode's list, and the options in a group
        // are alternatives. The groups and the options within them have to be in the program's
        // order, since they are compared position by position.
        QCOMPARE(groups.size(), mode.takes.size());
        for (qsizetype i = 0; i < groups.size(); ++i) {
            QStringList named;
            // Only the first word of an alternative is compared, so \"--seconds N\" counts as
            // \"--seconds\". Whether its value is written as in the options' list is checked in
            // optionsListed().
            for (const QString &alternative : groups[i].split(QStringLiteral(" | ")))
                named << alternative.section(' ', 0, 0);
            QStringList taken;
            for (const QString &name : mode.takes[i])
                taken << QStringLiteral("--") + name;
            QCOMPARE(named, taken);
        }
    }
}

// Checks the list of options from both sides: each option of the program has its line there, and
// that line spells the values and arguments just as the usage lines do. It also holds the exit
// statuses to one place, at the end of the text.
void TestCommandLine::optionsListed()
{
    const QString text = help();
    // Values are named as the usage lines name them, never <ID>.
    QVERIFY2(!text.contains('<'), qPrintable(text));
    const QStringList lines = part(QStringLiteral("Options:"));
    const QStringList usage = part(QStringLiteral("Usage:"));
    for (const CommandLine::Option &option : CommandLine::options()) {
        // Rebuilds how the line has to begin, with one dash for a name of one letter and two for a
        // longer one, as in \"-h, --help\". The names have to be in the program's order.
        QStringList names;
        for (const QString &name : option.names)
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        const QString start = QStringLiteral("  ") + names.join(QStringLiteral(", "));
        // The space after the names is part of the match, so a name that is merely the beginning
        // of a longer one, such as \"help\" in \"help-all\", does not find the wrong line.
        const auto found = std::find_if(lines.begin(), lines.end(), [&](const QString &line) {
            return line.startsWith(start + QLatin1Char(' '));
        });
        QVERIFY2(found != lines.end(), qPrintable(start));
        // Its value and arguments as the usage lines have them: "--record ID
        // FILE", "--seconds N".
        const QString typed = QStringLiteral("--") + option.name()
                              + found->section(QStringLiteral("  "), 1, 1).mid(start.size() - 2);
        // Counts the words that must follow the option: one if it takes a value, and the further
        // arguments if it is a mode's own option. The loop adds those only for the mode that bears
        // the option's name.
        qsizetype arguments = option.value != CommandLine::Value::None;
        bool used = false; // a mode's option, or one that a mode takes
        for (const CommandLine::Mode &mode : CommandLine::modes()) {
            if (mode.option == option.name()) {
                arguments += mode.arguments.size();
                used = true;
            }
            for (const QStringList &group : mode.takes)
                used = used || group.contains(option.name());
        }
        // The words are parted by single spaces, so the spaces are as many as the values and
        // arguments: two in \"--record ID FILE\". The text was cut at the first double space after
        // the option, which is where the description begins.
        QCOMPARE(typed.count(' '), arguments);
        // The text is escaped because a placeholder may hold characters that mean something in a
        // pattern, such as the dots in \"AXIS=VALUES...\". It has to be followed by a space, a
        // closing bracket or the end of the line, so \"--seconds N\" does not match a longer word
        // that begins with N.
        const QRegularExpression inLine(QRegularExpression::escape(typed) + QStringLiteral("( |\\]|$)"));
        // Options that belong to no mode are not asked for in the usage lines. The others must
        // occur in at least one of them.
        if (used)
            QVERIFY2(std::any_of(usage.begin(), usage.end(),
                                 [&](const QString &line) { return inLine.match(line).hasMatch(); }),
                     qPrintable(typed));
    }
    // Every option a mode takes is one of the program's own.
    for (const CommandLine::Mode &mode : CommandLine::modes())
        for (const QStringList &group : mode.takes)
            for (const QString &name : group)
                QVERIFY2(optionNamed(name), qPrintable(name));
    // The exit statuses, once each.
    QCOMPARE(text.count(QStringLiteral("Exit status:")), 1);
    // The statuses are counted over the whole text and not just below their heading, so a second
    // list of them elsewhere in the help would fail here.
    for (const char *status : {"\n  0  ", "\n  1  ", "\n  2  "})
        QCOMPARE(text.count(QLatin1String(status)), 1);
    // Keeps the options' descriptions from telling exit statuses of their own, which could come to
    // disagree with the list at the end.
    QCOMPARE(text.count(QStringLiteral("exits with"), Qt::CaseInsensitive), 0);
    QVERIFY2(text.endsWith(ExitStatuses), qPrintable(text));
}

// The window can show the real devices, a recording named by the user or the demo. The rows say
// which file the command names, whether it starts over at its end, and whether the details open
// with it.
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
    // The demo loops without being told to, whereas --loop typed beside it is refused. Only the
    // end of the path is given because the directory depends on where the program finds its copy.
    QTest::newRow("--demo loops") << QStringList{"--demo"} << "/flightstick.evemu" << true << false;
    QTest::newRow("--demo --details") << QStringList{"--demo", "--details"} << "/flightstick.evemu"
                                      << true << true;
}

// Looks at what the command has settled on without running it, so stick.evemu does not have to
// exist.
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
    // The --demo rows of replay() compare only how the path ends, so they would pass with a path
    // that leads nowhere. isFile() is also false for a directory.
    QVERIFY2(QFileInfo(demo).isFile(), qPrintable(demo));
}

// Here the command is really run: a recording written to a temporary file takes the place of a
// device, so the figures in the report can be worked out beforehand. The arguments are the options
// after --replay FILE.
void TestCommandLine::replayReport_data()
{
    // An empty text means that no file is written at all, which is how the row \"no file\" comes
    // about.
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
    // There are 101 steps, 10 ms apart, from 0.000000 to 1.000000. The time is written as whole
    // seconds and six digits of microseconds: k = 3 gives 0 and 030000, k = 100 gives 1 and
    // 000000. Without the padding, 0.30000 would be read as another time. The value alternates
    // between 400 and 600, so the axis moves in each step.
    for (int k = 0; k <= 100; ++k) {
        stick += QStringLiteral("E: %1.%2 0003 0000 %3\n").arg(k / 100).arg(k % 100 * 10000, 6, 10, QLatin1Char('0'))
                     .arg(k % 2 ? 600 : 400).toLatin1();
        // The press and, ten steps later, the release stand between the axis event and the closing
        // event of their step. They share its report and its time, so the number of reports stays
        // 101.
        if (k == 50)
            stick += "E: 0.500000 0001 0120 1\n";
        if (k == 60)
            stick += "E: 0.600000 0001 0120 0\n";
        // An event of type 0 and code 0 is SYN_REPORT, which closes a report. The events before it
        // count as one report, whose time is that of the step.
        stick += QStringLiteral("E: %1.%2 0000 0000 0\n").arg(k / 100).arg(k % 100 * 10000, 6, 10, QLatin1Char('0'))
                     .toLatin1();
    }
    QTest::newRow("all of it") << stick << QStringList{"--report", "0"} << 0
                               << "Quivermark details of joystick ID 0, over 1.0 s" << "";
    // 101 reports have 100 gaps between them, each of exactly 10 ms, so the median and the 99th
    // percentile are the same. A reader that counted events instead of reports would get a larger
    // number.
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
    // The reports at 0.00, 0.01 and so on to 0.50 s are 51, so the one that falls exactly on the
    // limit still counts.
    QTest::newRow("its first half second") << stick << QStringList{"--report", "0", "--seconds", "0.5", "--json"} << 0
                                           << "\"count\": 51," << "";
    // Taken in at once, a pause is a pause, not a clock that jumped ahead.
    const QByteArray paused = stick + "E: 4.000000 0003 0000 0700\nE: 4.000000 0000 0000 0000\n";
    // The last report before the pause is at 1.0 s and the next at 4.0 s. This row and the one
    // after it read the same recording: the gap has to show up as a pause, and must not be counted
    // as a step of the clock as well.
    QTest::newRow("a pause of 3 s") << paused << QStringList{"--report", "0"} << 0 << "Pauses: 1, longest " << "";
    QTest::newRow("a pause of 3 s, no clock step") << paused << QStringList{"--report", "0"} << 0
                                                   << "; clock steps 0\n" << "";
    // The recording appears as a single joystick with ID 0. The command line is in order and only
    // the joystick is lacking, so the status is 1 and not 2.
    QTest::newRow("no device at ID 1") << stick << QStringList{"--report", "1"} << 1 << ""
                                       << "quivermark: ID 1 holds no readable joystick.\n";
    // The event stands on the fourth line of the file, hence the 4 after its name. The recording
    // declares no axes, so an event of one cannot be placed. A file that does not read gives
    // status 2, as bad arguments do.
    QTest::newRow("a file that does not read")
        << QByteArray("N: Stick\nI: 0003 046d c215 0110\nB: 00 0b\nE: 0.1 0003 0005 4\n")
        << QStringList{"--report", "0"} << 2 << ""
        << "quivermark: FILE:4: an event of code 0x05 (ABS_RZ) of type 0x03 (EV_ABS), which the B: 03 lines do not "
           "declare\n";
    // The expected text stops after the file's name, as the reason that follows is left open. The
    // missing line break makes replayReport() compare just the beginning.
    QTest::newRow("no file") << QByteArray() << QStringList{"--report", "0"} << 2 << "" << "quivermark: FILE: ";
}

// Writes the recording, runs the command on it and compares the status and both streams. It
// differs from actions() in that an unfinished err must stand at the beginning of stderr and not
// merely somewhere in it.
void TestCommandLine::replayReport()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // The directory is removed with its contents when the row is done, so the rows do not see each
    // other's files.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stick.evemu"));
    if (!text.isEmpty()) {
        // The file is a local of this block, so it is closed, and what it buffered is written,
        // before the command is made. Held open any longer, the recording could be read
        // incomplete.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The temporary path differs from run to run, so the tables write FILE and the real path is
    // put in here, before anything is compared.
    err.replace(QStringLiteral("FILE"), path);
    const CommandLine command(QStringList{"/usr/bin/quivermark", "--replay", path} + options, withDisplay());
    QCOMPARE(command.action(), CommandLine::Action::Report);
    std::ostringstream printed, complaints;
    const int got = command.run(printed, complaints);
    const QString o = QString::fromStdString(printed.str()), e = QString::fromStdString(complaints.str());
    // The status is checked first and with stderr in the message, as a report that failed explains
    // itself there.
    QVERIFY2(got == status, qPrintable(QStringLiteral("status %1: %2").arg(got).arg(e)));
    // The report is long, so a row quotes one piece of it, and it is searched for even where it
    // ends in a line break. An empty text still means that nothing may be printed.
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

// --details is a plain switch of the window. The last row makes sure that a Qt option with a value
// in front of it does not swallow it.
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
    // The action is checked first, as openDetails() matters only where a window is opened.
    QCOMPARE(command.action(), CommandLine::Action::OpenWindow);
    QCOMPARE(command.openDetails(), details);
}

// --checks and --details are separate switches: --details alone must not turn the checks on, and
// given together neither cancels the checks.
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

// Each row makes up an environment and the displays that answer in it, and says whether the window
// may open. The rows go from X through Qt's choice of platform to Wayland, and end with commands
// that need no display.
void TestCommandLine::display_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment"); // NAME=value
    QTest::addColumn<QStringList>("answering");   // the displays that answer: X names, Wayland socket paths
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("err"); // what stderr must hold ("" for nothing at all)

    using A = CommandLine::Action;
    // The message names what was tried in its brackets and then always ends in this hint. With its
    // line break it makes the rows that use it exact comparisons.
    const QString fix = QStringLiteral(": the window needs one; --list and --report work without one.\n");
    const QString unset = QStringLiteral("quivermark: no display found (DISPLAY is not set)") + fix;
    const QStringList wayland{"XDG_RUNTIME_DIR=/run/user/1000"};
    QTest::newRow("no display") << QStringList{} << QStringList{} << QStringList{} << A::NoDisplay << unset;
    QTest::newRow("--details without a display") << QStringList{"--details"} << QStringList{} << QStringList{}
                                                 << A::NoDisplay << unset;
    QTest::newRow("--checks without a display") << QStringList{"--checks"} << QStringList{} << QStringList{}
                                                << A::NoDisplay << unset;
    // A variable set to nothing counts as not set, so the message is the one for a missing DISPLAY
    // and not one about a display that cannot be opened.
    QTest::newRow("DISPLAY set but empty") << QStringList{} << QStringList{"DISPLAY="} << QStringList{""}
                                           << A::NoDisplay << unset;
    QTest::newRow("an X display") << QStringList{} << QStringList{"DISPLAY=:5"} << QStringList{":5"} << A::OpenWindow
                                  << "";
    // The display :5 would answer, but nothing names it. The program tries the display it was
    // given and does not go looking for others.
    QTest::newRow("an X display that does not answer")
        << QStringList{"--details"} << QStringList{"DISPLAY=:99"} << QStringList{":5"} << A::NoDisplay
        << "quivermark: no display found (the X display \":99\" cannot be opened)" + fix;
    // The option wins over the environment: DISPLAY names :99, which does not answer, and the
    // window opens on :7.
    QTest::newRow("-display names the X display") << QStringList{"-display", ":7"} << QStringList{"DISPLAY=:99"}
                                                  << QStringList{":7"} << A::OpenWindow << "";
    QTest::newRow("--display names the X display")
        << QStringList{"--display", ":7"} << QStringList{} << QStringList{":7"} << A::OpenWindow << "";
    // The reverse of the case above: DISPLAY names a display that answers, but the one asked for
    // on the command line does not. There is no falling back, so the user is not given a window on
    // another display than the one named.
    QTest::newRow("-display naming one that does not answer")
        << QStringList{"-display", ":8"} << QStringList{"DISPLAY=:7"} << QStringList{":7"} << A::NoDisplay
        << "the X display \":8\" cannot be opened";
    QTest::newRow("QT_QPA_PLATFORM=offscreen needs none") << QStringList{} << QStringList{"QT_QPA_PLATFORM=offscreen"}
                                                          << QStringList{} << A::OpenWindow << "";
    QTest::newRow("-platform offscreen needs none") << QStringList{"-platform", "offscreen", "--details"}
                                                    << QStringList{} << QStringList{} << A::OpenWindow << "";
    // If the environment's offscreen were obeyed, no display would be needed and the window would
    // open. The option asks for X, and DISPLAY is not set.
    QTest::newRow("-platform xcb wins over QT_QPA_PLATFORM")
        << QStringList{"-platform", "xcb"} << QStringList{"QT_QPA_PLATFORM=offscreen"} << QStringList{}
        << A::NoDisplay << unset;
    QTest::newRow("QT_QPA_PLATFORM=xcb") << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb"} << QStringList{}
                                         << A::NoDisplay << unset;
    // The socket asked is the name in WAYLAND_DISPLAY below the directory in XDG_RUNTIME_DIR:
    // /run/user/1000 and wayland-1 give /run/user/1000/wayland-1.
    QTest::newRow("a Wayland display") << QStringList{} << wayland + QStringList{"WAYLAND_DISPLAY=wayland-1"}
                                       << QStringList{"/run/user/1000/wayland-1"} << A::OpenWindow << "";
    // In a Wayland session without WAYLAND_DISPLAY the name wayland-0 is taken. The session type
    // is what allows this; XDG_RUNTIME_DIR alone does not make the program look for a socket.
    QTest::newRow("a Wayland session's first display")
        << QStringList{} << wayland + QStringList{"XDG_SESSION_TYPE=wayland"} << QStringList{"/run/user/1000/wayland-0"}
        << A::OpenWindow << "";
    // Both ways were tried, so one message tells what is wrong with each: the Wayland display does
    // not answer, and X has no name to try.
    QTest::newRow("a Wayland display that does not answer, no X")
        << QStringList{} << wayland + QStringList{"WAYLAND_DISPLAY=wayland-1"} << QStringList{} << A::NoDisplay
        << "quivermark: no display found (the Wayland display \"wayland-1\" cannot be opened, and DISPLAY is not "
           "set)" + fix;
    QTest::newRow("a dead Wayland display, X answering")
        << QStringList{} << wayland + QStringList{"WAYLAND_DISPLAY=wayland-1", "DISPLAY=:0"} << QStringList{":0"}
        << A::OpenWindow << "";
    // The platform is fixed to Wayland, so the X display that answers is of no use. Without a
    // session type there is no default name either, and the message speaks of WAYLAND_DISPLAY
    // alone.
    QTest::newRow("QT_QPA_PLATFORM=wayland without one")
        << QStringList{} << wayland + QStringList{"QT_QPA_PLATFORM=wayland", "DISPLAY=:0"} << QStringList{":0"}
        << A::NoDisplay << "(WAYLAND_DISPLAY is not set)";
    // A name that is a full path is used as it stands, which is why this row does without
    // XDG_RUNTIME_DIR.
    QTest::newRow("a Wayland socket by its path") << QStringList{} << QStringList{"WAYLAND_DISPLAY=/tmp/w"}
                                                  << QStringList{"/tmp/w"} << A::OpenWindow << "";
    QTest::newRow("a Wayland socket handed over") << QStringList{} << QStringList{"WAYLAND_SOCKET=5"}
                                                  << QStringList{} << A::NoDisplay << unset;
    // WAYLAND_SOCKET stands for a connection that is already open, so there is no display to ask
    // and none answers in this row. It counts only together with the session type; the row before
    // has it alone and is refused.
    QTest::newRow("a Wayland socket handed over in a Wayland session")
        << QStringList{} << QStringList{"WAYLAND_SOCKET=5", "XDG_SESSION_TYPE=wayland"} << QStringList{}
        << A::OpenWindow << "";
    // The platforms in the list are alternatives. X fails for want of DISPLAY, but offscreen needs
    // nothing, and one that works is enough.
    QTest::newRow("a list of platforms, one needing none")
        << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb;offscreen"} << QStringList{} << A::OpenWindow << "";
    // What follows the colon are arguments of the platform and not part of its name, so this is
    // the same case as plain xcb.
    QTest::newRow("a platform with its arguments") << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb:nograb"}
                                                   << QStringList{} << A::NoDisplay << unset;
    QTest::newRow("--list needs no display") << QStringList{"--list"} << QStringList{} << QStringList{} << A::List
                                             << "";
    QTest::newRow("--report needs no display") << QStringList{"--report", "0"} << QStringList{} << QStringList{}
                                               << A::Report << "";
    QTest::newRow("--help needs no display") << QStringList{"--help"} << QStringList{} << QStringList{}
                                             << A::ShowHelp << "";
    // A bad option is refused as such even where the window would have failed for want of a
    // display, so the user learns of the mistake first.
    QTest::newRow("a mistake is told first") << QStringList{"--bogus"} << QStringList{} << QStringList{}
                                             << A::Refuse << "Unknown option 'bogus'";
}

// Plays the system for one row: the functions below answer from the row's lists, and what was
// asked is written down. It then checks the action, that no display was bothered for a command
// without a window, and the message.
void TestCommandLine::display()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(QStringList, answering);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, err);

    QStringList asked;
    // The two functions hold references to the row's lists and to asked, so these have to outlive
    // the command that was given the system. That is why they are declared before it.
    DisplayCheck::System system;
    system.variable = [&](const char *name) {
        // The name is what stands before the first equals sign and the value is everything after
        // it, so a value with an equals sign in it stays whole. A variable the row does not list
        // gives a null string, like one that is not set.
        for (const QString &pair : environment)
            if (pair.section('=', 0, 0) == QLatin1String(name))
                return pair.section('=', 1);
        return QString();
    };
    // The kind of server is not looked at: X names such as :5 and paths of Wayland sockets differ
    // enough to share one list.
    system.answers = [&](DisplayCheck::Server, const QString &display) {
        asked << display;
        return answering.contains(display);
    };
    const CommandLine command(QStringList{"/usr/bin/quivermark"} + arguments, system);
    QCOMPARE(command.action(), action);
    // Only the window looks for a display.
    if (action != CommandLine::Action::OpenWindow && action != CommandLine::Action::NoDisplay)
        QCOMPARE(asked, QStringList());
    // Running the command would open a real window, which this program without a GUI application
    // cannot do. For these rows the action is the whole result.
    if (action == CommandLine::Action::OpenWindow)
        return;
    std::ostringstream printed, complaints;
    const int status = command.run(printed, complaints);
    // --list and --report are run here as well, and by the help their status depends on the
    // joysticks the machine has. A fixed status is therefore expected only for the missing
    // display, where it is 1.
    if (action == CommandLine::Action::NoDisplay) {
        QCOMPARE(status, 1);
        QCOMPARE(QString::fromStdString(printed.str()), QString());
    }
    const QString e = QString::fromStdString(complaints.str());
    if (err.endsWith('\n'))
        QCOMPARE(e, err);
    else
        QVERIFY2(e.contains(err), qPrintable(e));
    // The complaint has to fit on one line: unlike a refusal of bad arguments, it is not followed
    // by the hint at --help.
    if (action == CommandLine::Action::NoDisplay)
        QCOMPARE(e.count('\n'), 1);
}

// Takes the rows of actions_data(), those of addCombinations() included. The display answers in
// each of them, so a row for the window cannot turn into NoDisplay.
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
    // The output goes into string streams instead of the terminal, so what belongs on stdout and
    // what on stderr can be told apart. A help text on the wrong stream fails the row.
    QCOMPARE(command.run(printed, complaints), status);
    const QString o = QString::fromStdString(printed.str()), e = QString::fromStdString(complaints.str());
    // An empty expectation is checked too: a refusal must leave stdout empty, and help or version
    // must leave stderr empty.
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

// Creates a QCoreApplication and no GUI application, so these tests run on a machine without a
// display. The moc file has to be included after it because the class with Q_OBJECT is defined in
// a source file and not in a header.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"

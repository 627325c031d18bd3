/*
 * Turns the program's words into one chosen mode with checked values, and runs the modes that need
 * no window. Two static tables, options() and modes(), drive the parsing, the refusals and the
 * help text, so an entry there takes effect in each of them. The constructor parses once:
 * readArguments() picks m_mode and fills m_numbers, m_arguments, m_replay and m_loop, and the
 * first thing wrong becomes m_error with the action Refuse. run() then prints that error or calls
 * the mode's handler, which reads the stored values back through id(), number() and m_arguments.
 * Handlers rely on those earlier checks and do not repeat them.
 */
#include "commandline.h"

#include "axissetting.h"
#include "calibratecommand.h"
#include "evdevjoysticks.h"
#include "forceeffect.h"
#include "recordcommand.h"
#include "recordingopener.h"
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
// These take no value, so a word after one of them is left as a positional argument, unlike the
// word after an option in the list above. Both lists are used twice: the constructor registers
// them and help() prints them for --help-all.
const char *const QtFlags[] = {"reverse", "nograb", "dograb", "sync", "widgetcount"};

// The help's lines end before this column, as Qt's own help does.
constexpr qsizetype HelpWidth = 79;
// An option's label wider than this has its description start on the next
// line, so that one long label does not push every description aside.
constexpr qsizetype LabelWidth = 16;

using Value = CommandLine::Value;

// The numbers a value may be.
struct Range {
    // Both ends are allowed values.
    double lowest, highest;
    // Decides how the text is parsed: a whole number must read as an integer, so "2.5" is refused
    // even where 2 and 3 are in range.
    bool whole;
};

// Also the source of the "0 to 15" in the help, by way of ids(), so the check and the text cannot
// drift apart.
constexpr Range IdRange{0, CommandLine::MaxReportId, true};
static_assert(CommandLine::MaxRumbleMs == ForceEffect::LongestDuration.count());

// How each kind of value is named, worded and bounded: one place for each.
struct ValueKind {
    // It doubles as the value name handed to QCommandLineOption, where an empty name makes the
    // option a flag without a value.
    QString name;               // in the usage lines and the options: "ID", "N"
    // Completes "--report wants ...", so it carries its own article.
    QString wanted;             // in a sentence: "a joystick ID"
    // Without a range and without a check in wrong, readValue() accepts any text that is not
    // empty.
    std::optional<Range> range; // the numbers it may be, for a number
    // What is wrong with a text that is no number, or empty; none for any text.
    QString (*wrong)(const QString &text) = nullptr;
    // As a mode's last argument, it takes every word left (shown "NAME...").
    bool repeats = false;
};

// Only the verdict is kept: an empty result means the text parses. The parsed setting is dropped
// here, and calibrate() parses the same text again when it needs the values.
QString wrongAxisValues(const QString &text)
{
    AxisSetting setting;
    std::string error;
    return AxisSetting::parse(text.toStdString(), &setting, &error) ? QString() : QString::fromStdString(error);
}

// A new Value needs its case here. Left out, it would fall through to the empty kind at the end
// and its option would be registered as a flag.
ValueKind kindOf(Value value)
{
    switch (value) {
    case Value::None:
        break;
    case Value::Id:
        return {QStringLiteral("ID"), QStringLiteral("a joystick ID"), IdRange};
    case Value::File:
        return {QStringLiteral("FILE"), QStringLiteral("a file"), std::nullopt};
    case Value::Seconds:
        return {QStringLiteral("N"), QStringLiteral("a number of seconds"),
                Range{CommandLine::MinReportSeconds, CommandLine::MaxReportSeconds, false}};
    case Value::Percent:
        return {QStringLiteral("PERCENT"), QStringLiteral("a percentage"), Range{0, 100, true}};
    case Value::Milliseconds:
        return {QStringLiteral("N"), QStringLiteral("a number of milliseconds"),
                Range{1, CommandLine::MaxRumbleMs, true}};
    case Value::AxisValues:
        return {QStringLiteral("AXIS=VALUES"), QStringLiteral("axis values"), std::nullopt, &wrongAxisValues, true};
    }
    // The kind of Value::None: the empty name is what registers --json or --list as options that
    // take no value.
    return {};
}

// "0 to 15", for the options that take an ID.
QString ids()
{
    return QStringLiteral("%1 to %2").arg(IdRange.lowest).arg(IdRange.highest);
}

// "a, b or c".
QString oneOf(const QStringList &words, const QString &last = QStringLiteral(" or "))
{
    // An empty list gives an empty text and a single word gives itself. Returning here also keeps
    // words.last() below from being called on an empty list.
    if (words.size() < 2)
        return words.join(QString());
    return words.mid(0, words.size() - 1).join(QStringLiteral(", ")) + last + words.last();
}

// Compares with name() alone, not with every spelling in names. The pointer leads into the static
// table, so it stays valid for the life of the program; null means that no option has this name.
const CommandLine::Option *findOption(const QString &name)
{
    const QList<CommandLine::Option> &options = CommandLine::options();
    const auto found = std::find_if(options.begin(), options.end(),
                                    [&](const CommandLine::Option &option) { return option.name() == name; });
    return found == options.end() ? nullptr : &*found;
}

// Null for an option that is no mode, such as --seconds. The window's own mode has an empty
// option, so an empty text finds that one.
const CommandLine::Mode *findMode(const QString &option)
{
    const QList<CommandLine::Mode> &modes = CommandLine::modes();
    const auto found = std::find_if(modes.begin(), modes.end(),
                                    [&](const CommandLine::Mode &mode) { return mode.option == option; });
    return found == modes.end() ? nullptr : &*found;
}

// Being in any of the groups is enough. The grouping itself, which options are alternatives to
// each other, shows only in the usage lines that helpText() builds.
bool takes(const CommandLine::Mode &mode, const QString &option)
{
    return std::any_of(mode.takes.begin(), mode.takes.end(),
                       [&](const QStringList &group) { return group.contains(option); });
}

// What an option takes: its value, then, for a mode's option, the
// arguments after it.
QList<Value> argumentsOf(const QString &option)
{
    // For "record" this gives Id from the option table, then File from the mode table; for
    // "seconds" just Seconds; for "json" nothing. The two tables each hold their own part, so a
    // mode's arguments must not list the option's own value again.
    QList<Value> values;
    if (const CommandLine::Option *known = findOption(option); known && known->value != Value::None)
        values << known->value;
    if (const CommandLine::Mode *mode = findMode(option))
        values += mode->arguments;
    return values;
}

// The option as typed: "--record ID FILE", "--seconds N", "--demo".
QString typed(const QString &option)
{
    QString text = QStringLiteral("--") + option;
    for (Value argument : argumentsOf(option))
        text += QLatin1Char(' ') + kindOf(argument).name + (kindOf(argument).repeats ? QStringLiteral("...") : QString());
    return text;
}

// The mode in a sentence: "--record", "the window".
QString named(const CommandLine::Mode &mode)
{
    // The window has no option to name it by, so it gets words instead.
    return mode.option.isEmpty() ? QStringLiteral("the window") : QStringLiteral("--") + mode.option;
}

// The option as the help's list shows it: "-h, --help", "--record ID FILE".
QString label(const CommandLine::Option &option)
{
    QStringList names;
    for (const QString &name : option.names)
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    // typed() gives "--record ID FILE"; cutting the two dashes and the six letters of the name
    // leaves " ID FILE", which is put after all the spellings. An option without arguments leaves
    // nothing to add.
    return names.join(QStringLiteral(", ")) + typed(option.name()).mid(2 + option.name().size());
}

// text in lines of at most HelpWidth columns, the first after prefix, the
// others indented as far.
QString wrapped(const QString &prefix, const QString &text, qsizetype indent)
{
    QStringList lines;
    QString line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the space before the word. With an indent of 5 and a line of 70 characters, a
        // word of 3 still fits (5 + 70 + 1 + 3 = 79), while one of 4 starts a new line. A word is
        // never split, so one that is too long by itself stands alone and runs over.
        if (!line.isEmpty() && indent + line.size() + 1 + word.size() > HelpWidth) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // The last line is still open when the words run out. Adding it even when empty means an empty
    // text still gives one line.
    lines << line;
    const QString margin(indent, QLatin1Char(' '));
    // A prefix that leaves no gap before the text stands on its own line.
    const QString first = prefix.size() + 2 > indent ? prefix + QLatin1Char('\n') + margin : prefix.leftJustified(indent);
    return first + lines.join(QLatin1Char('\n') + margin) + QLatin1Char('\n');
}

// The clauses, one sentence: "The window was closed; --list found ...".
QString sentence(QStringList clauses)
{
    // Modes that share a status with another leave their clause empty, as --version does beside
    // --help; without this they would show as stray semicolons. The full stop is added before the
    // first letter is raised, so text[0] exists even when no clause is left.
    clauses.removeAll(QString());
    QString text = clauses.join(QStringLiteral("; ")) + QLatin1Char('.');
    text[0] = text[0].toUpper();
    return text;
}

// The refusals, each worded once.

QString givenTwice(const QString &option)
{
    return QStringLiteral("--%1 is given more than once: choose one.").arg(option);
}

QString differ(const CommandLine::Mode &one, const CommandLine::Mode &other)
{
    return QStringLiteral("%1 and %2 do different things: choose one.").arg(named(one), named(other));
}

// option given to chosen, which does not take it: what it goes with, and
// either what to add for it or what it is not for.
QString goesWith(const QString &option, const CommandLine::Mode &chosen)
{
    // Walks the mode table, so a refusal follows any change to what the modes take. For --seconds
    // without a mode it reads "--seconds goes with --report or --record; add --report ID or
    // --record ID FILE."
    QStringList with, add;
    for (const CommandLine::Mode &mode : CommandLine::modes()) {
        if (takes(mode, option)) {
            with << named(mode);
            if (!mode.option.isEmpty())
                add << typed(mode.option);
        }
    }
    // Here the window itself does not take the option, so each mode collected above has an option
    // that can be added, and the two lists match.
    if (chosen.option.isEmpty())
        return QStringLiteral("--%1 goes with %2; add %3.").arg(option, oneOf(with), oneOf(add));
    return QStringLiteral("--%1 goes with %2, not with %3.").arg(option, oneOf(with), named(chosen));
}

// An option without its value, or a mode's without its arguments.
QString missing(const QString &option)
{
    // Lists everything the option wants, not just the part that is absent: "--record wants a
    // joystick ID and a file: --record ID FILE."
    QStringList what;
    for (Value argument : argumentsOf(option))
        what << kindOf(argument).wanted;
    // "AXIS=VALUES..." ends the sentence itself.
    const QString form = typed(option);
    return QStringLiteral("--%1 wants %2: %3%4")
        .arg(option, oneOf(what, QStringLiteral(" and ")), form,
             form.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."));
}

QString outOfRange(const QString &option, Value value, const QString &text)
{
    // The value's kind must have a range, as it is read unchecked on the next line; readValue()
    // calls this only after it has found one.
    const ValueKind kind = kindOf(value);
    const Range numbers = *kind.range;
    // The user's text goes in last. Each arg() call replaces the lowest place marker in the whole
    // string, so a typed "%4" inserted earlier would be taken for a marker and swallow a limit.
    return QStringLiteral("--%1 wants %2 from %3 to %4, not '%5'.")
        .arg(option, kind.wanted)
        .arg(numbers.lowest)
        .arg(numbers.highest)
        .arg(text);
}

} // namespace

// The order here is the order of the help's list, and also the order in which readArguments()
// looks for repeated, misplaced and bad options, so it decides which of several mistakes is
// reported. The list is built at the first call and never changed, which lets findOption() hand
// out pointers into it.
const QList<CommandLine::Option> &CommandLine::options()
{
    static const QList<Option> options{
        {{QStringLiteral("details")}, Value::None,
         QStringLiteral("Open the device details window with the main window.")},
        {{QStringLiteral("checks")}, Value::None,
         QStringLiteral("Open the device details window with the main window, on its checks: a verdict on each "
                        "stick, trigger, hat, the buttons and the report timing.")},
        {{QStringLiteral("list")}, Value::None,
         QStringLiteral("List every input event node considered, one a line: its joystick ID (or -), node, name, "
                        "vendor:product, bus, and ok or why it has no ID.")},
        {{QStringLiteral("report")}, Value::Id,
         QStringLiteral("Read joystick ID (%1) for a while, without a window or a display, and print its details.")
             .arg(ids())},
        {{QStringLiteral("seconds")}, Value::Seconds,
         QStringLiteral("How long --report reads (default %1, at least %2), or --record records (by default until "
                        "Ctrl+C).")
             .arg(DefaultReportSeconds)
             .arg(MinReportSeconds)},
        {{QStringLiteral("json")}, Value::None, QStringLiteral("Print the --report as one JSON object.")},
        {{QStringLiteral("record")}, Value::Id,
         QStringLiteral("Record joystick ID (%1) into FILE, without a window or a display: its description and "
                        "every event it sends, with their timestamps, in the evemu format, for --seconds or until "
                        "Ctrl+C.")
             .arg(ids())},
        {{QStringLiteral("force")}, Value::None, QStringLiteral("Let --record write over a file that exists.")},
        {{QStringLiteral("replay")}, Value::File,
         QStringLiteral("Replay the recording in FILE (evemu format) as joystick ID 0, in place of the devices: in "
                        "the window, or for --report, which takes all of it (or its first --seconds) at once.")},
        {{QStringLiteral("loop")}, Value::None, QStringLiteral("Replay the recording again and again.")},
        {{QStringLiteral("demo")}, Value::None,
         QStringLiteral("Replay the demo recording of a flight stick that comes with the program: looped in the "
                        "window, or once for --report.")},
        {{QStringLiteral("rumble")}, Value::Id,
         QStringLiteral("Play one rumble on joystick ID (%1), without a window or a display, and wait for it to "
                        "end.")
             .arg(ids())},
        {{QStringLiteral("strong")}, Value::Percent,
         QStringLiteral("The strong (heavy) motor of the --rumble, 0 to 100 % (default %1).")
             .arg(ForceEffect::RumbleDefaultPercent)},
        {{QStringLiteral("weak")}, Value::Percent,
         QStringLiteral("The weak (light) motor of the --rumble, 0 to 100 % (default %1).")
             .arg(ForceEffect::RumbleDefaultPercent)},
        {{QStringLiteral("ms")}, Value::Milliseconds,
         QStringLiteral("How long the --rumble plays, 1 to %1 milliseconds (default %2).")
             .arg(MaxRumbleMs)
             .arg(ForceEffect::DefaultDuration.count())},
        {{QStringLiteral("calibrate")}, Value::Id,
         QStringLiteral("Set axis values of joystick ID (%1), without a window or a display, for every program "
                        "until the device is unplugged: each AXIS=VALUES gives an axis (ABS_X, ABS_RZ, ...) the "
                        "values MIN:MAX, MIN:MAX:FUZZ or MIN:MAX:FUZZ:FLAT; what is not given stays.")
             .arg(ids())},
        {{QStringLiteral("hwdb")}, Value::Id,
         QStringLiteral("Print the lines of udev's hardware database (hwdb) that give every axis of joystick ID "
                        "(%1) its present values at every plug-in.")
             .arg(ids())},
        {{QStringLiteral("h"), QStringLiteral("help")}, Value::None, QStringLiteral("Print this help.")},
        {{QStringLiteral("help-all")}, Value::None,
         QStringLiteral("Print this help and the options Qt takes for its windows.")},
        {{QStringLiteral("v"), QStringLiteral("version")}, Value::None, QStringLiteral("Print the version.")},
    };
    return options;
}

// The window's mode must stay first, because readArguments() starts from modes().first() when no
// mode is given. Every other mode needs an entry of the same name in options(), which is looked up
// there without a null check. A null run marks the modes whose window main() opens, and overrides
// marks those that win over whatever else is given.
const QList<CommandLine::Mode> &CommandLine::modes()
{
    static const QList<Mode> modes{
        {.action = Action::OpenWindow,
         .option = QString(),
         .arguments = {},
         .takes = {{QStringLiteral("details"), QStringLiteral("checks")}},
         .run = nullptr,
         .overrides = false,
         .done = QStringLiteral("the window was closed"),
         .failed = QStringLiteral("the window found no display"),
         .unusable = QString(),
         .withoutRecordings = QString()},
        {.action = Action::List,
         .option = QStringLiteral("list"),
         .arguments = {},
         .takes = {},
         .run = &CommandLine::list,
         .overrides = false,
         .done = QStringLiteral("--list found a readable joystick"),
         .failed = QStringLiteral("--list found no readable joystick"),
         .unusable = QString(),
         .withoutRecordings = QString()},
        {.action = Action::Report,
         .option = QStringLiteral("report"),
         .arguments = {},
         .takes = {{QStringLiteral("seconds")},
                   {QStringLiteral("json")},
                   {QStringLiteral("replay"), QStringLiteral("demo")}},
         .run = &CommandLine::report,
         .overrides = false,
         .done = QStringLiteral("--report read its joystick"),
         .failed = QStringLiteral("--report's ID holds no readable joystick, or it left while it was read (what "
                                  "was measured until then is printed)"),
         .unusable = QString(),
         .withoutRecordings = QString()},
        {.action = Action::Record,
         .option = QStringLiteral("record"),
         .arguments = {Value::File},
         .takes = {{QStringLiteral("seconds")}, {QStringLiteral("force")}},
         .run = &CommandLine::record,
         .overrides = false,
         .done = QStringLiteral("--record recorded until --seconds or Ctrl+C"),
         .failed = QStringLiteral("--record's ID holds no readable joystick, or it left (FILE holds what it sent "
                                  "until then)"),
         .unusable = QStringLiteral("--record cannot write FILE, or FILE exists without --force"),
         .withoutRecordings = QString()},
        {.action = Action::OpenWindow,
         .option = QStringLiteral("replay"),
         .arguments = {},
         .takes = {{QStringLiteral("loop")}, {QStringLiteral("details"), QStringLiteral("checks")}},
         .run = nullptr,
         .overrides = false,
         .done = QString(),
         .failed = QString(),
         .unusable = QStringLiteral("--replay's FILE does not read as a recording"),
         .withoutRecordings = QString()},
        {.action = Action::OpenWindow,
         .option = QStringLiteral("demo"),
         .arguments = {},
         .takes = {{QStringLiteral("details"), QStringLiteral("checks")}},
         .run = nullptr,
         .overrides = false,
         .done = QString(),
         .failed = QString(),
         .unusable = QStringLiteral("--demo's recording does not read"),
         .withoutRecordings = QString()},
        {.action = Action::Rumble,
         .option = QStringLiteral("rumble"),
         .arguments = {},
         .takes = {{QStringLiteral("strong")}, {QStringLiteral("weak")}, {QStringLiteral("ms")}},
         .run = &CommandLine::rumble,
         .overrides = false,
         .done = QStringLiteral("--rumble played"),
         .failed = QStringLiteral("--rumble's ID holds no joystick, it has no rumble or it cannot be opened for "
                                  "writing"),
         .unusable = QString(),
         .withoutRecordings = QString()},
        {.action = Action::Calibrate,
         .option = QStringLiteral("calibrate"),
         .arguments = {Value::AxisValues},
         .takes = {},
         .run = &CommandLine::calibrate,
         .overrides = false,
         .done = QStringLiteral("--calibrate set the values"),
         .failed = QStringLiteral("--calibrate's ID holds no joystick, its node refused the values (for the reason "
                                  "printed) or it left"),
         .unusable = QStringLiteral("--calibrate's values do not fit: a minimum not below its maximum, an axis the "
                                    "device lacks, a number out of range"),
         .withoutRecordings = QStringLiteral("--calibrate sets the values of a device's own axes: a recording "
                                             "(--replay, --demo) has nothing to calibrate.")},
        {.action = Action::Hwdb,
         .option = QStringLiteral("hwdb"),
         .arguments = {},
         .takes = {},
         .run = &CommandLine::hwdb,
         .overrides = false,
         .done = QStringLiteral("--hwdb printed the lines"),
         .failed = QStringLiteral("--hwdb's ID holds no joystick"),
         .unusable = QString(),
         .withoutRecordings = QStringLiteral("--hwdb prints the values of a device's own axes: a recording "
                                             "(--replay, --demo) has nothing to calibrate.")},
        {.action = Action::ShowHelp,
         .option = QStringLiteral("help"),
         .arguments = {},
         .takes = {},
         .run = &CommandLine::help,
         .overrides = true,
         .done = QStringLiteral("--help or --version printed"),
         .failed = QString(),
         .unusable = QString(),
         .withoutRecordings = QString()},
        {.action = Action::ShowVersion,
         .option = QStringLiteral("version"),
         .arguments = {},
         .takes = {},
         .run = &CommandLine::version,
         .overrides = true,
         .done = QString(),
         .failed = QString(),
         .unusable = QString(),
         .withoutRecordings = QString()},
    };
    return modes;
}

CommandLine::CommandLine(const QStringList &arguments, const DisplayCheck::System &system)
{
    // Only the last part of the path is kept, so "/usr/bin/quivermark" shows as "quivermark" in
    // messages and usage lines. The fallback covers an empty argument list.
    m_program = arguments.isEmpty() ? QStringLiteral("quivermark") : arguments.first().section('/', -1);
    // Qt's GUI options are single-dash words (-platform).
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const Option &option : options())
        m_parser.addOption(QCommandLineOption(option.names, option.description, kindOf(option.value).name));
    // Registering these keeps "-platform offscreen" from being refused as unknown, and makes
    // "offscreen" the option's value instead of a stray word that readArguments() would report.
    for (const char *name : QtOptionsWithValue)
        m_parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    for (const char *name : QtFlags)
        m_parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

    // parse() only reports failure, where QCommandLineParser's process() would print a message and
    // end the program. That leaves the wording, the stream and the exit status to run().
    if (!m_parser.parse(arguments))
        m_error = m_parser.errorText();
    else
        m_error = readArguments();
    // A refusal may come before any mode was chosen, so m_mode must not be used from here on;
    // run() deals with Refuse before it looks at the mode.
    if (!m_error.isEmpty()) {
        m_action = Action::Refuse;
        return;
    }
    // From here readArguments() has succeeded and m_mode is set. Only the modes that open the
    // window go on to the display check, so --list or --report never fails for want of a display.
    m_action = m_mode->action;
    if (m_action != Action::OpenWindow)
        return;
    if (const QString missing = DisplayCheck::missing(arguments, system); !missing.isEmpty()) {
        m_action = Action::NoDisplay;
        m_error = QStringLiteral("no display found (%1): the window needs one; --list and --report work without "
                                 "one.")
                      .arg(missing);
    }
}

// The window's own mode never counts as given: it is what remains when no other mode is.
bool CommandLine::given(const Mode &mode) const
{
    if (mode.option.isEmpty())
        return false;
    // --help-all is --help with Qt's options.
    return m_parser.isSet(mode.option)
           || (mode.action == Action::ShowHelp && m_parser.isSet(QStringLiteral("help-all")));
}

// Returns the refusal, or an empty text when all is well. The checks run from the whole to the
// detail: stray words, the overriding modes, repeated options, modes that clash, options the mode
// does not take, and last the values. An early return leaves the later members unfilled, which is
// why only a successful result may be acted on.
QString CommandLine::readArguments()
{
    // Collected in the order of modes(), not in the order typed, so the same set of options gives
    // the same result and the same message.
    QList<const Mode *> chosen;
    for (const Mode &mode : modes())
        if (given(mode))
            chosen << &mode;
    // The words that are no option's value are the arguments of the modes
    // given (--record ID FILE's FILE).
    const QStringList positional = m_parser.positionalArguments();
    // Counts the words the given modes may claim. "--record 0 a b" has two positional words, a and
    // b, and one claimed, so the word at index 1, b, is reported. Without a mode nothing is
    // claimed and the first such word is refused.
    qsizetype taken = 0;
    // A mode whose last argument repeats, as --calibrate's does, claims all the words, so none can
    // be surplus.
    bool repeats = false;
    for (const Mode *mode : chosen) {
        taken += mode->arguments.size();
        repeats = repeats || (!mode->arguments.isEmpty() && kindOf(mode->arguments.last()).repeats);
    }
    if (!repeats && positional.size() > taken)
        return QStringLiteral("Unexpected argument '%1'.").arg(positional.at(taken));
    // --help and --version end the checks here, so "--help --seconds 0" prints the help and says
    // nothing of the 0. Words left over were already refused above. With both given, --help wins,
    // as it stands first in modes().
    for (const Mode *mode : chosen) {
        if (mode->overrides) {
            m_mode = mode;
            return QString();
        }
    }
    // QCommandLineParser would take the last of each quietly.
    for (const Option &option : options())
        if (m_parser.values(option.name()).size() > 1)
            return givenTwice(option.name());
    // Must come before the modes are compared below: --calibrate with --replay would otherwise get
    // the general "do different things" message in place of the mode's own explanation.
    const bool recording = m_parser.isSet(QStringLiteral("replay")) || m_parser.isSet(QStringLiteral("demo"));
    for (const Mode *mode : chosen)
        if (recording && !mode->withoutRecordings.isEmpty())
            return mode->withoutRecordings;
    // Two modes go together only when one takes the other as an option
    // (--report with --replay); then it is the mode.
    for (qsizetype a = 0; a < chosen.size(); ++a)
        for (qsizetype b = a + 1; b < chosen.size(); ++b)
            if (!takes(*chosen[a], chosen[b]->option) && !takes(*chosen[b], chosen[a]->option))
                return differ(*chosen[a], *chosen[b]);
    // The mode that takes all the others wins. For --report with --replay, --report takes "replay"
    // but not the reverse, so --report is chosen and the recording becomes its input. A mode given
    // alone passes trivially, and with none given the window stays.
    m_mode = &modes().first();
    for (const Mode *mode : chosen)
        if (std::all_of(chosen.begin(), chosen.end(),
                        [&](const Mode *other) { return other == mode || takes(*mode, other->option); }))
            m_mode = mode;
    // Refuses an option that would otherwise be ignored without a word, such as --json without
    // --report. The mode's own option is let through, as no mode lists itself in what it takes.
    for (const Option &option : options())
        if (m_parser.isSet(option.name()) && option.name() != m_mode->option && !takes(*m_mode, option.name()))
            return goesWith(option.name(), *m_mode);

    // Reads the value of every option given, the chosen mode's ID included. readValue() stores
    // numbers under the option's name, which is how id() later finds the ID under "report" or
    // "rumble".
    for (const Option &option : options()) {
        if (option.value == Value::None || !m_parser.isSet(option.name()))
            continue;
        if (const QString wrong = readValue(option.name(), option.value, m_parser.value(option.name()));
            !wrong.isEmpty())
            return wrong;
    }
    if (!m_mode->option.isEmpty()) {
        // The option's own value goes first and the words after it follow: "--record 2 out" gives
        // {"2", "out"}. record() and calibrate() count on this when they start at index 1. A mode
        // without a value, like --list, adds nothing.
        if (findOption(m_mode->option)->value != Value::None)
            m_arguments << m_parser.value(m_mode->option);
        m_arguments += positional;
        const QList<Value> &arguments = m_mode->arguments;
        // Taking the larger count makes a repeating argument appear at least once. "--calibrate 0"
        // alone still gives 1, so the absent word is looked for and reported; with three words
        // after the ID the count is 3.
        const qsizetype count = !arguments.isEmpty() && kindOf(arguments.last()).repeats
                                    ? std::max(positional.size(), arguments.size())
                                    : arguments.size();
        // positional.value(i) gives an empty text past the end, which readValue() reports as
        // missing. The index into arguments stops at the last one, so every further word is read
        // as that kind. A number read here would be stored under the mode's name, over its ID; the
        // arguments in modes() are files and axis values, which store no number.
        for (qsizetype i = 0; i < count; ++i)
            if (const QString wrong =
                    readValue(m_mode->option, arguments[std::min(i, arguments.size() - 1)], positional.value(i));
                !wrong.isEmpty())
                return wrong;
    }

    if (m_parser.isSet(QStringLiteral("replay")))
        m_replay = m_parser.value(QStringLiteral("replay"));
    // --demo is just a recording whose path the program finds itself, so from here on both options
    // are served through m_replay. They cannot both be set, since neither takes the other and the
    // comparison above has refused the pair.
    if (m_parser.isSet(QStringLiteral("demo")))
        m_replay = demoRecording();
    // The demo loops in the window; a report takes a recording once.
    m_loop = m_parser.isSet(QStringLiteral("loop")) || m_mode->option == QLatin1String("demo");
    return QString();
}

// Returns the refusal, or an empty text once the value is accepted. Only numbers are kept, in
// m_numbers; texts are fetched again from the parser or from m_arguments.
QString CommandLine::readValue(const QString &name, Value value, const QString &text)
{
    // An argument that was left out and one typed as an empty string arrive alike, and both are
    // refused as missing.
    if (text.isEmpty()) {
        return missing(name);
    }
    const ValueKind kind = kindOf(value);
    // Such a kind judges the text itself and gives the reason, which is only framed here with the
    // option's name and a full stop.
    if (kind.wrong) {
        const QString wrong = kind.wrong(text);
        return wrong.isEmpty() ? QString() : QStringLiteral("--%1: %2.").arg(name, wrong);
    }
    const std::optional<Range> numbers = kind.range;
    if (!numbers)
        return QString();
    bool ok = false;
    // A whole number too large for 64 bits also fails to convert, so it ends in the same refusal
    // as one out of range.
    const double number = numbers->whole ? double(text.toLongLong(&ok)) : text.toDouble(&ok);
    if (!ok || !(number >= numbers->lowest) || number > numbers->highest)
        return outOfRange(name, value, text);
    m_numbers.insert(name, number);
    return QString();
}

// For the modes whose option takes an ID. The value has passed the whole-number range check, so
// the conversion from double loses nothing.
std::uint32_t CommandLine::id() const
{
    return static_cast<std::uint32_t>(m_numbers.value(m_mode->option));
}

// An option that was not given stays apart from one given as 0: "--strong 0" yields 0 and keeps
// the motor still, while no --strong yields nothing and lets the caller put in its default.
std::optional<double> CommandLine::number(const char *option) const
{
    const auto found = m_numbers.constFind(QLatin1String(option));
    return found == m_numbers.constEnd() ? std::nullopt : std::optional(*found);
}

bool CommandLine::openDetails() const
{
    return m_parser.isSet(QStringLiteral("details"));
}

// Independent of openDetails(): --checks alone makes only this one true.
bool CommandLine::openChecks() const
{
    return m_parser.isSet(QStringLiteral("checks"));
}

// /proc/self/exe with its links resolved is the real binary, so a symbolic link to it from another
// directory does not mislead the search.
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
    // The first candidate that is a regular file wins, so a copy beside the running binary goes
    // before the installed one, and that before the build's.
    for (const QString &path : candidates)
        if (QFileInfo(path).isFile())
            return QFileInfo(path).absoluteFilePath();
    // The reader says it is missing, naming where it belongs.
    return candidates[1];
}

// The program's own name stays in as the first entry: the constructor reads it, and
// QCommandLineParser::parse() skips the first entry as the program name.
QStringList CommandLine::arguments(int argc, char *argv[])
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

// Gives the exit status. Errors go to err alone, so what a script reads from out is never mixed
// with them.
int CommandLine::run(std::ostream &out, std::ostream &err) const
{
    // These two come first because m_mode may be unset after a refusal, and without a display the
    // mode must not go ahead. A missing display is a Failure, not a UsageError: the words were
    // right, but the surroundings were not.
    switch (m_action) {
    case Action::Refuse:
        err << m_program.toStdString() << ": " << m_error.toStdString() << '\n'
            << "Try '" << m_program.toStdString() << " --help' for the options.\n";
        return UsageError;
    case Action::NoDisplay:
        err << m_program.toStdString() << ": " << m_error.toStdString() << '\n';
        return Failure;
    default:
        break;
    }
    // The window is main()'s to open.
    if (!m_mode->run)
        return UsageError;
    // Calls the member function the mode table names, on this object, so a new mode without a
    // window needs no further case here.
    return (this->*m_mode->run)(out, err);
}

QString CommandLine::helpText() const
{
    QString text = QStringLiteral("Usage:\n");
    QStringList overriding;
    // One usage line for each mode, with each group of alternatives in one pair of brackets:
    // "quivermark --replay FILE [--loop] [--details | --checks]". The overriding modes are held
    // back and share the last line.
    for (const Mode &mode : modes()) {
        if (mode.overrides) {
            overriding << named(mode);
            continue;
        }
        QStringList words{m_program};
        if (!mode.option.isEmpty())
            words << typed(mode.option);
        for (const QStringList &group : mode.takes) {
            QStringList alternatives;
            for (const QString &option : group)
                alternatives << typed(option);
            words << QLatin1Char('[') + alternatives.join(QStringLiteral(" | ")) + QLatin1Char(']');
        }
        text += QStringLiteral("  ") + words.join(QLatin1Char(' ')) + QLatin1Char('\n');
    }
    text += QStringLiteral("  %1 %2\n\n").arg(m_program, overriding.join(QStringLiteral(" | ")));

    text += wrapped(QString(), QStringLiteral("Judge a joystick by eye: its buttons, axes and hat, live. Without "
                                              "options, opens the window."),
                    0);

    text += QStringLiteral("\nOptions:\n");
    // The column is set by the widest label that is within LabelWidth. "--record ID FILE" has
    // exactly 16 characters, so descriptions start at column 2 + 16 + 2 = 20. The longer label of
    // --calibrate is left out of the measure, and wrapped() puts its description on the next line.
    qsizetype widest = 0;
    for (const Option &option : options())
        if (label(option).size() <= LabelWidth)
            widest = std::max(widest, label(option).size());
    for (const Option &option : options())
        text += wrapped(QStringLiteral("  ") + label(option), option.description, 2 + widest + 2);

    // "Bad arguments" comes first because it holds for every mode; the modes add their own reasons
    // for the same status after it.
    QStringList done, failed, unusable{QStringLiteral("bad arguments")};
    for (const Mode &mode : modes()) {
        done << mode.done;
        failed << mode.failed;
        unusable << mode.unusable;
    }
    text += QStringLiteral("\nExit status:\n");
    // The 5 is made of two spaces, a one-digit status and a gap of two, just enough for wrapped()
    // to keep the text on the status's line.
    text += wrapped(QStringLiteral("  %1").arg(Success), sentence(done), 5);
    text += wrapped(QStringLiteral("  %1").arg(Failure), sentence(failed), 5);
    text += wrapped(QStringLiteral("  %1").arg(UsageError), sentence(unusable), 5);
    return text;
}

int CommandLine::help(std::ostream &out, std::ostream &) const
{
    out << helpText().toStdString();
    if (m_parser.isSet(QStringLiteral("help-all"))) {
        out << "\nQt's options for its windows are taken as well:";
        for (const char *name : QtOptionsWithValue)
            out << " -" << name;
        for (const char *name : QtFlags)
            out << " -" << name;
        out << "\n(see QGuiApplication and QApplication in the Qt documentation).\n";
    }
    return Success;
}

// Prints what setApplicationIdentity() has set, so that must have been called before run(); it
// works without an application object.
int CommandLine::version(std::ostream &out, std::ostream &) const
{
    out << QCoreApplication::applicationName().toStdString() << ' '
        << QCoreApplication::applicationVersion().toStdString() << '\n';
    return Success;
}

int CommandLine::list(std::ostream &out, std::ostream &err) const
{
    const EvdevJoysticks joysticks;
    // All nodes are printed, also those that are no usable joystick, but the exit status depends
    // on there being at least one with the verdict Joystick. With no nodes at all the list is
    // empty, err says so and the result is Failure.
    const std::vector<NodeStatus> nodes = joysticks.nodes();
    out << formatNodeList(nodes);
    if (nodes.empty())
        err << m_program.toStdString() << ": no input event nodes (/dev/input/event*) found\n";
    const bool readable = std::any_of(nodes.begin(), nodes.end(), [](const NodeStatus &node) {
        return node.verdict == NodeStatus::Verdict::Joystick;
    });
    return readable ? Success : Failure;
}

int CommandLine::report(std::ostream &out, std::ostream &err) const
{
    const bool json = m_parser.isSet(QStringLiteral("json"));
    // Set by --replay and --demo alike; the devices are then not opened at all. The ID is passed
    // on even so, and must fit the recording's joystick.
    if (!m_replay.isEmpty()) {
        std::string error;
        const std::unique_ptr<RecordedJoysticks> replay =
            RecordingOpener::open(QFile::encodeName(m_replay).toStdString(), false, &error);
        if (!replay) {
            err << m_program.toStdString() << ": " << error << '\n';
            // A file that does not read counts as a bad argument, in line with the modes' unusable
            // texts in the help.
            return UsageError;
        }
        // Passes the missing --seconds on as missing, so that the whole recording is taken. The
        // live report below has no natural end and falls back to DefaultReportSeconds instead.
        return runRecordedReport(*replay, id(), number("seconds"), json, out, err);
    }
    EvdevJoysticks joysticks;
    return runReport(joysticks, id(), number("seconds").value_or(DefaultReportSeconds), json, out, err);
}

int CommandLine::record(std::ostream &out, std::ostream &err) const
{
    EvdevJoysticks joysticks;
    // Index 0 is the ID and index 1 is FILE; readArguments() has refused a command line without
    // it, so at(1) exists. With no --seconds the empty value is passed on, as a recording has no
    // default length.
    return runRecord(joysticks, id(), QFile::encodeName(m_arguments.at(1)).toStdString(), number("seconds"),
                     m_parser.isSet(QStringLiteral("force")), out, err);
}

int CommandLine::rumble(std::ostream &out, std::ostream &err) const
{
    EvdevJoysticks joysticks;
    // Each value not given is replaced by its default here. The conversions to int and qint64 drop
    // nothing, as percentages and milliseconds are read as whole numbers within their ranges.
    return runRumble(joysticks, id(), int(number("strong").value_or(ForceEffect::RumbleDefaultPercent)),
                     int(number("weak").value_or(ForceEffect::RumbleDefaultPercent)),
                     std::chrono::milliseconds(
                         qint64(number("ms").value_or(double(ForceEffect::DefaultDuration.count())))),
                     out, err);
}

int CommandLine::calibrate(std::ostream &out, std::ostream &err) const
{
    // Each was read when the command line was.
    std::vector<AxisSetting> settings;
    // Skips the ID at index 0. The result of parse() is not looked at again because readValue()
    // has already accepted each of these same texts, and the settings keep the order in which they
    // were typed.
    for (const QString &text : m_arguments.mid(1)) {
        std::string unused;
        AxisSetting setting;
        AxisSetting::parse(text.toStdString(), &setting, &unused);
        settings.push_back(setting);
    }
    EvdevJoysticks joysticks;
    return runCalibrate(joysticks, id(), settings, out, err);
}

int CommandLine::hwdb(std::ostream &out, std::ostream &err) const
{
    EvdevJoysticks joysticks;
    return runHwdb(joysticks, id(), out, err);
}

// The command line without devices: what each set of arguments asks for,
// what it prints and its exit status. --list itself runs against emulated
// devices in cli_quivermark.sh.
#include "application.h"
#include "commandline.h"

#include <QTest>

#include <sstream>

Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setApplicationIdentity(); }
    void actions_data();
    void actions();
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
}

void TestCommandLine::actions()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    const CommandLine command(QStringList{"/usr/bin/quivermark"} + arguments);
    QCOMPARE(command.action(), action);
    if (status < 0)
        return; // the window and the list are not run here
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

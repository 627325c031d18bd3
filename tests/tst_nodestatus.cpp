// What is said of each event node: the list's columns and statuses, and the
// line told for a node that cannot be read. No devices needed.
#include "nodestatus.h"

#include <QTest>

#include <linux/input.h>

#include <cerrno>

// Checks the texts made from a report on an event node: its bus, vendor and product, status and
// unreadable line, then a whole list laid out in aligned columns. The helper node() builds a
// report with a fixed USB ID, and each case changes just the fields it is about. columns() runs
// once for each row of columns_data() and looks at one report; list() formats several together,
// where widths depend on the longest entry. Errors are plain errno values put into the report, so
// no node is opened.
Q_DECLARE_METATYPE(NodeStatus)

namespace {

// The ID is marked known and the error is 0 unless given, so a caller that wants "-" for bus and
// ID has to clear idKnown afterwards.
NodeStatus node(int id, const char *devnode, const char *name, NodeStatus::Verdict verdict, int error = 0)
{
    NodeStatus report;
    report.id = id;
    report.devnode = devnode;
    report.name = name;
    report.idKnown = true;
    report.bustype = BUS_USB;
    report.vendor = 0x046d;
    report.product = 0xc215;
    report.verdict = verdict;
    report.error = error;
    return report;
}

} // namespace

class TestNodeStatus : public QObject
{
    Q_OBJECT

private slots:
    void columns_data();
    void columns();
    void list();
};

void TestNodeStatus::columns_data()
{
    QTest::addColumn<NodeStatus>("report");
    QTest::addColumn<QString>("bus");
    QTest::addColumn<QString>("vendorProduct");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("unreadableLine");

    using V = NodeStatus::Verdict;
    const QString fix = InputAccessFix;
    QTest::newRow("ok") << node(0, "/dev/input/event3", "Stick", V::Joystick) << "usb" << "046d:c215" << "ok" << "";
    QTest::newRow("keyboard") << node(-1, "/dev/input/event1", "Keys", V::NotJoystick) << "usb" << "046d:c215"
                              << "not a joystick" << "";
    QTest::newRow("no ID left") << node(-1, "/dev/input/event20", "Stick", V::NoFreeId) << "usb" << "046d:c215"
                                << "all 16 IDs taken" << "";
    // udevJoystick changes the unreadable line to "cannot read joystick"; the other unreadable
    // rows leave it unset and expect plain "cannot read".
    NodeStatus denied = node(-1, "/dev/input/event5", "Pad", V::Unreadable, EACCES);
    denied.udevJoystick = true;
    QTest::newRow("permission denied") << denied << "usb" << "046d:c215" << "permission denied: " + fix
                                       << "cannot read joystick /dev/input/event5 \"Pad\": Permission denied; to fix, " + fix;
    // EPERM shares its status with EACCES, but the line keeps the system's own words for each. Bus
    // and ID are still filled in by node(); idKnown alone turns both into "-", and the empty name
    // becomes an unquoted "-".
    NodeStatus notPermitted = node(-1, "/dev/input/event6", "", V::Unreadable, EPERM);
    notPermitted.idKnown = false;
    QTest::newRow("not permitted, nothing known") << notPermitted << "-" << "-" << "permission denied: " + fix
                                                  << "cannot read /dev/input/event6 -: Operation not permitted; to fix, " + fix;
    NodeStatus broken = node(-1, "/dev/input/event7", "Pad", V::Unreadable, EIO);
    broken.bustype = BUS_BLUETOOTH;
    QTest::newRow("another error: no fix offered") << broken << "bluetooth" << "046d:c215"
                                                   << "cannot be read: Input/output error"
                                                   << "cannot read /dev/input/event7 \"Pad\": Input/output error";
    // The escape byte must come out as U+FFFD, or printing the line would send a control sequence
    // to the terminal. Bus 0x1f has no name here, so its number is shown.
    NodeStatus odd = node(-1, "/dev/input/event8", "A\x1B[2J", V::Unreadable, EACCES);
    odd.bustype = 0x1f;
    QTest::newRow("unnamed bus, escape in the name")
        << odd << "bus 0x1f" << "046d:c215" << "permission denied: " + fix
        << "cannot read /dev/input/event8 \"A\uFFFD[2J\": Permission denied; to fix, " + fix;
}

void TestNodeStatus::columns()
{
    QFETCH(NodeStatus, report);
    QFETCH(QString, bus);
    QFETCH(QString, vendorProduct);
    QFETCH(QString, status);
    QFETCH(QString, unreadableLine);
    QCOMPARE(QString::fromStdString(report.bus()), bus);
    QCOMPARE(QString::fromStdString(report.vendorProduct()), vendorProduct);
    QCOMPARE(QString::fromStdString(report.verdictText()), status);
    // An empty expectation marks a row whose node is readable, and its line is not compared.
    if (!unreadableLine.isEmpty())
        QCOMPARE(QString::fromStdString(report.unreadableLine()), unreadableLine);
}

void TestNodeStatus::list()
{
    using V = NodeStatus::Verdict;
    NodeStatus keyboard = node(-1, "/dev/input/event1", "Keys", V::NotJoystick);
    keyboard.vendor = 0x413c;
    keyboard.product = 0x2113;
    NodeStatus pad = node(12, "/dev/input/event10", "Pad <b>\xC3\xA9</b>", V::Joystick);
    pad.bustype = BUS_BLUETOOTH;
    NodeStatus unknown = node(-1, "/dev/input/event2", "", V::NotJoystick);
    unknown.idKnown = false;
    // The longest name has 12 characters, 14 with quotes, so "Keys" with its quotes (6) is
    // followed by 10 blanks: 8 to fill the column and 2 between columns.
    const std::string text = formatNodeList({keyboard, pad, unknown});
    // Columns line up (by characters, so the 2-byte letter counts once).
    QCOMPARE(QString::fromStdString(text),
             QString::fromUtf8("-   /dev/input/event1   \"Keys\"          413c:2113  usb        not a joystick\n"
                               "12  /dev/input/event10  \"Pad <b>\xC3\xA9</b>\"  046d:c215  bluetooth  ok\n"
                               "-   /dev/input/event2   -               -          -          not a joystick\n"));
    QCOMPARE(formatNodeList({}), std::string());
}

QTEST_APPLESS_MAIN(TestNodeStatus)
#include "tst_nodestatus.moc"

// Device-supplied text made safe to show: what passes unchanged and what is
// replaced by U+FFFD. And how event types and codes are named, the same
// way in the details, the report, the checks, recordings and messages.
#include "devicetext.h"
#include "eventcodename.h"

#include <QTest>

#include <linux/input.h>

// Checks two sets of plain functions by table: text cleaning, and the naming of event types and
// codes. Qt Test runs each "_data" slot first and then calls the slot of the same name once per
// row, which fetches its columns by name. Expected values are written out in full, so a change in
// the wording or in the number of replacements fails here. The slots share no state and can run in
// any order.
class TestDeviceText : public QObject
{
    Q_OBJECT

private slots:
    void printable_data();
    void printable();
    void eventNames_data();
    void eventNames();
    void typeNames();
};

void TestDeviceText::printable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("shown");

    const QByteArray r = "\xEF\xBF\xBD"; // U+FFFD
    QTest::newRow("plain") << QByteArray("Logitech Extreme 3D") << QByteArray("Logitech Extreme 3D");
    QTest::newRow("markup is text") << QByteArray("A<B>C <b>x</b>") << QByteArray("A<B>C <b>x</b>");
    QTest::newRow("ampersands are text") << QByteArray("Pad & Stick &amp;") << QByteArray("Pad & Stick &amp;");
    QTest::newRow("2, 3 and 4 bytes") << QByteArray("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x95\xB9")
                                      << QByteArray("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x95\xB9");
    // The code points are U+007E, U+07FF, U+FFFF and U+10FFFF. One byte ends at 7E here because 7F
    // is DEL, which is replaced.
    QTest::newRow("last code points of each length")
        << QByteArray("\x7E\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF") << QByteArray("\x7E\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF");
    QTest::newRow("right-to-left mark stays") << QByteArray("a\xE2\x80\x8F") << QByteArray("a\xE2\x80\x8F");
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the "da"
    // of "dap" would join \xAE.
    QTest::newRow("right-to-left override") << QByteArray("Pad \xE2\x80\xAE" "dap") << "Pad " + r + "dap";
    QTest::newRow("embedding and pop") << QByteArray("\xE2\x80\xAA" "a\xE2\x80\xAC") << r + "a" + r;
    QTest::newRow("isolates") << QByteArray("\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9") << r + r + r + r;
    QTest::newRow("line and paragraph separators") << QByteArray("a\xE2\x80\xA8" "b\xE2\x80\xA9")
                                                   << "a" + r + "b" + r;
    QTest::newRow("newline, tab, escape") << QByteArray("a\nb\tc\x1B[31m") << "a" + r + "b" + r + "c" + r + "[31m";
    // The explicit length keeps the NUL and the "b"; without it the array would end at the NUL.
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << "a" + r + "b";
    // C2 85 is well-formed UTF-8 for U+0085, so it gives one replacement for the character, not
    // one per byte.
    QTest::newRow("DEL and a C1 control") << QByteArray("\x7F\xC2\x85") << r + r;
    QTest::newRow("bytes that are no lead") << QByteArray("\xFF\xFE\xC0\xC1\xF5") << r + r + r + r + r;
    QTest::newRow("lone continuation bytes") << QByteArray("a\x80\xBF") << "a" + r + r;
    // E2 82 is a valid start that lacks its third byte, so both bytes together become one
    // replacement.
    QTest::newRow("sequence cut at the end: one replacement") << QByteArray("Pad \xE2\x82") << "Pad " + r;
    QTest::newRow("sequence cut by ASCII") << QByteArray("\xF0\x9F\x95" "A") << r + "A";
    // After E0 the second byte must be A0 to BF. 80 is not, so E0 is replaced alone, then 80 and
    // AF as stray continuation bytes: three in all. The next two rows break the same way, at ED A0
    // and F4 90.
    QTest::newRow("overlong 3 bytes") << QByteArray("\xE0\x80\xAF") << r + r + r;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << r + r + r;
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << r + r + r + r;
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestDeviceText::printable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, shown);
    // The view is given its length so that the row with a NUL arrives whole.
    const std::string got = DeviceText::printable(std::string_view(bytes.constData(), bytes.size()));
    QCOMPARE(QByteArray::fromStdString(got), shown);
}

void TestDeviceText::eventNames_data()
{
    QTest::addColumn<unsigned>("type");
    QTest::addColumn<unsigned>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::newRow("axis") << unsigned(EV_ABS) << unsigned(ABS_X) << "ABS_X" << "0x00 (ABS_X)";
    QTest::newRow("hat") << unsigned(EV_ABS) << unsigned(ABS_HAT0Y) << "ABS_HAT0Y" << "0x11 (ABS_HAT0Y)";
    // The cast or the u suffix is needed because a row's values must have exactly the column's
    // type, here unsigned. With no name to show, both forms fall back to the bare number.
    QTest::newRow("axis without a name") << unsigned(EV_ABS) << 0x0bu << "0x0b" << "0x0b";
    // Two hex digits are a minimum width, so 0x121 shows all three.
    QTest::newRow("button above 0xff") << unsigned(EV_KEY) << unsigned(BTN_THUMB) << "BTN_THUMB"
                                       << "0x121 (BTN_THUMB)";
    QTest::newRow("force feedback") << unsigned(EV_FF) << unsigned(FF_RUMBLE) << "FF_RUMBLE" << "0x50 (FF_RUMBLE)";
    QTest::newRow("code of an unknown type") << 0x1fu << 0x05u << "0x05" << "0x05";
}

void TestDeviceText::eventNames()
{
    QFETCH(unsigned, type);
    QFETCH(unsigned, code);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(eventCodeName(type, code)), name);
    QCOMPARE(QString::fromStdString(eventCodeText(type, code)), text);
}

void TestDeviceText::typeNames()
{
    QCOMPARE(QString::fromStdString(eventTypeName(EV_ABS)), QStringLiteral("EV_ABS"));
    QCOMPARE(QString::fromStdString(eventTypeText(EV_REL)), QStringLiteral("0x02 (EV_REL)"));
    QCOMPARE(QString::fromStdString(eventTypeName(0x06)), QStringLiteral("0x06"));
    QCOMPARE(QString::fromStdString(eventTypeText(0x06)), QStringLiteral("0x06"));
}

QTEST_APPLESS_MAIN(TestDeviceText)
#include "tst_devicetext.moc"

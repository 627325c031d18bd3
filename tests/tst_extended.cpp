/*
 * Checks that Extended adds, subtracts, multiplies, divides and converts to integers as a 64-bit
 * mantissa does when ties round to even. Values enter through ld() and come back through
 * toLongDouble(). The table-driven tests compare with literals worked out beforehand and need no
 * special hardware. The randomized test takes its expected values from the machine's own long
 * double arithmetic, so it skips where HasX87 is false.
 */
#include "extended.h"
#include "x87.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>

// Lets the data tables below carry long double through addColumn and QFETCH.
Q_DECLARE_METATYPE(long double)

namespace {

Extended ld(long double value)
{
    return Extended::fromLongDouble(value);
}

// Hexadecimal floating point shows the mantissa bit for bit, so two values one last place apart
// never print alike in a failure message.
QString hex(long double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%La", value);
    return QString::fromLatin1(text);
}

// Empty when got equals the x87 result want (as values: a zero's sign is
// not kept), otherwise what differs.
QString mismatch(long double a, char op, long double b, Extended got, long double want)
{
    if (got.toLongDouble() == want)
        return QString();
    return QStringLiteral("%1 %2 %3: x87 %4, here %5")
        .arg(hex(a), QChar::fromLatin1(op), hex(b), hex(want), hex(got.toLongDouble()));
}

} // namespace

class TestExtended : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs each test once per row of its _data slot; the names and types given to QFETCH
    // must match the columns added there.
    void rounding_data();
    void rounding();
    void nearestInteger_data();
    void nearestInteger();
    void integersAreExact();
    void piAsTheX87UnitHoldsIt();
    void matchesTheX87Unit_data();
    void matchesTheX87Unit();
};

void TestExtended::rounding_data()
{
    QTest::addColumn<long double>("a");
    QTest::addColumn<QChar>("op");
    QTest::addColumn<long double>("b");
    QTest::addColumn<long double>("expected");

    // Every operand and result has at most 64 significant bits, so each
    // literal is exact on every architecture.
    const long double two63 = 0x1p63L;
    // From 2^63 up to 2^64 neighbouring values are 1 apart, so adding 0.5 is exactly a tie: 2^63 +
    // 1 is odd and goes up to 2^63 + 2, while 2^63 + 2 is even and stays.
    QTest::newRow("sum, tie to even, up") << two63 + 1 << QChar('+') << 0.5L << two63 + 2;
    QTest::newRow("sum, tie to even, down") << two63 + 2 << QChar('+') << 0.5L << two63 + 2;
    QTest::newRow("sum, just above the tie") << two63 + 2 << QChar('+') << 0x1.0000000000000002p-1L << two63 + 3;
    // 2^64 - 1 has all 64 bits set; the tie rounds up, the carry runs through the whole mantissa
    // and the exponent must grow by one.
    QTest::newRow("sum, carry into a new bit") << 0x1.fffffffffffffffep63L << QChar('+') << 0.5L << 0x1p64L;
    QTest::newRow("sum of far apart values") << 1.0L << QChar('+') << 0x1p-200L << 1.0L;
    // Just below 1 the step is 2^-64, half of the step above it, so 2^-66 is a quarter step and
    // 2^-65 the tie.
    QTest::newRow("difference, a quarter step below 1") << 1.0L << QChar('-') << 0x1p-66L << 1.0L;
    QTest::newRow("difference, half a step below 1") << 1.0L << QChar('-') << 0x1p-65L << 1.0L;
    // The rest far below the last bit decides: the borrow reaches it.
    QTest::newRow("difference, past half a step")
        << 1.0L << QChar('-') << 0x1.000000008p-65L << 0x1.fffffffffffffffep-1L;
    QTest::newRow("difference to zero") << 3.25L << QChar('-') << 3.25L << 0.0L;
    QTest::newRow("difference changes sign") << 2.0L << QChar('-') << 3.5L << -1.5L;
    // (2^32 + 1)^2 is 2^64 + 2^33 + 1. Steps are 2 there, so the final 1 is a tie, and the even
    // neighbour is the lower one.
    QTest::newRow("product, tie to even, down") << 0x1.00000001p32L << QChar('*') << 0x1.00000001p32L
                                                << 0x1.000000020p64L;
    // (2^32 + 3)(2^32 + 1) is 2^64 + 2^34 + 3, halfway between +2 and +4; +4 has the even
    // mantissa.
    QTest::newRow("product, tie to even, up") << 0x1.00000003p32L << QChar('*') << 0x1.00000001p32L
                                              << 0x1.0000000400000004p64L;
    QTest::newRow("product of signs") << -1.5L << QChar('*') << 2.0L << -3.0L;
    // The digits of 1/3 go on as aaa..., more than half a step, so the last kept digit becomes b.
    QTest::newRow("quotient 1/3, rounded up") << 1.0L << QChar('/') << 3.0L << 0xa.aaaaaaaaaaaaaabp-5L;
    QTest::newRow("quotient 2/3, rounded up") << 2.0L << QChar('/') << 3.0L << 0xa.aaaaaaaaaaaaaabp-4L;
    QTest::newRow("quotient 1/6, rounded up") << 1.0L << QChar('/') << 6.0L << 0xa.aaaaaaaaaaaaaabp-6L;
    QTest::newRow("quotient 15/478, below the exact")
        << 15.0L << QChar('/') << 478.0L << 0x8.0891ac73ae9819bp-8L;
    QTest::newRow("quotient, exact") << -7.5L << QChar('/') << 2.5L << -3.0L;
}

void TestExtended::rounding()
{
    QFETCH(long double, a);
    QFETCH(QChar, op);
    QFETCH(long double, b);
    QFETCH(long double, expected);
    Extended result;
    switch (op.toLatin1()) {
    case '+': result = ld(a) + ld(b); break;
    case '-': result = ld(a) - ld(b); break;
    case '*': result = ld(a) * ld(b); break;
    case '/': result = ld(a) / ld(b); break;
    }
    QVERIFY2(result == ld(expected), qPrintable("got " + hex(result.toLongDouble())));
}

void TestExtended::nearestInteger_data()
{
    QTest::addColumn<long double>("value");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("0.5 to even 0") << 0.5L << true << 0LL;
    QTest::newRow("1.5 to even 2") << 1.5L << true << 2LL;
    QTest::newRow("2.5 to even 2") << 2.5L << true << 2LL;
    QTest::newRow("-0.5 to even 0") << -0.5L << true << 0LL;
    QTest::newRow("-2.5 to even -2") << -2.5L << true << -2LL;
    QTest::newRow("just above a half") << 0x1.0000000000000002p-1L << true << 1LL;
    QTest::newRow("just below a half") << 0x1.fffffffffffffffep-2L << true << 0LL;
    QTest::newRow("tiny") << 0x1p-80L << true << 0LL;
    QTest::newRow("2^62 + 0.5 to even") << 0x1.0000000000000002p62L << true << (1LL << 62);
    // Halfway between 2^63 - 2 and 2^63 - 1; the even one is the maximum less 1.
    QTest::newRow("2^63 - 1.5 to even") << 0xf.ffffffffffffffdp59L << true << std::numeric_limits<qint64>::max() - 1;
    // The tie goes to the even 2^63, one past the largest qint64, so the range check has to come
    // after rounding.
    QTest::newRow("2^63 - 0.5 rounds out") << 0xf.fffffffffffffffp59L << false << 0LL;
    QTest::newRow("2^63") << 0x1p63L << false << 0LL;
    QTest::newRow("-2^63") << -0x1p63L << true << std::numeric_limits<qint64>::min();
    QTest::newRow("-2^64") << -0x1p64L << false << 0LL;
}

void TestExtended::nearestInteger()
{
    QFETCH(long double, value);
    QFETCH(bool, fits);
    QFETCH(qint64, expected);
    const std::optional<std::int64_t> got = ld(value).nearestInteger();
    QCOMPARE(got.has_value(), fits);
    // Rows that do not fit carry 0 only as a filler, and an empty optional must not be
    // dereferenced.
    if (fits)
        QCOMPARE(*got, expected);
}

void TestExtended::integersAreExact()
{
    // The maximum needs 63 significant bits, more than a double holds, and the minimum has a
    // magnitude, 2^63, that no positive int64 can express.
    for (const std::int64_t n : {std::int64_t(0), std::int64_t(1), std::int64_t(-1), std::int64_t(239),
                                 std::int64_t(4294967295), std::numeric_limits<std::int64_t>::max(),
                                 std::numeric_limits<std::int64_t>::min()}) {
        QCOMPARE(Extended(n).nearestInteger(), std::optional<std::int64_t>(n));
        QCOMPARE(Extended(n).toLongDouble(), static_cast<long double>(n));
    }
}

void TestExtended::piAsTheX87UnitHoldsIt()
{
    // The 64-bit mantissa C90FDAA22168C235: the exact value's next bits are
    // C4C6..., so the last one rounds up.
    QCOMPARE(Extended::fromLongDouble(3.14159265358979323846264338327950288L).toLongDouble(),
             0xc.90fdaa22168c235p-2L);
}

void TestExtended::matchesTheX87Unit_data()
{
    QTest::addColumn<int>("exponentRange");
    QTest::addColumn<bool>("nearTies");
    // A range of 3 keeps exponents at most 6 apart, so mantissas overlap; 140 allows 280, where
    // the smaller operand can lie wholly below the last bit of the larger.
    QTest::newRow("close exponents") << 3 << false;
    QTest::newRow("far exponents") << 140 << false;
    QTest::newRow("mantissas near ties") << 70 << true;
}

void TestExtended::matchesTheX87Unit()
{
    if (!HasX87)
        QSKIP("the x87 extended format is not this machine's long double");
    QFETCH(int, exponentRange);
    QFETCH(bool, nearTies);
    // The fixed seed restarts the same sequence for each row, so a failure can be repeated.
    QRandomGenerator random(13);
    const auto operand = [&] {
        std::uint64_t mantissa = random.generate64() | (std::uint64_t(1) << 63);
        // Starts from all ones or a lone top bit, then flips bits only among the lowest 24 at
        // most: the shift is 40 to 63. Bit 63 stays set.
        if (nearTies) // runs of equal bits make exact sums and products land on ties
            mantissa = (random.bounded(2) ? ~std::uint64_t(0) : std::uint64_t(1) << 63)
                       ^ (random.generate64() >> (40 + random.bounded(24)));
        // Taking off 63 cancels the integer mantissa's own scale. With range 3, a draw of 3 gives
        // -63, and a mantissa of 2^63 becomes 1.0.
        const int exponent = int(random.bounded(2 * exponentRange + 1)) - exponentRange - 63;
        const long double value = std::ldexp(static_cast<long double>(mantissa | (std::uint64_t(1) << 63)), exponent);
        return random.bounded(2) ? -value : value;
    };
    for (int i = 0; i < 100000; ++i) {
        const long double a = operand(), b = operand();
        const Extended ea = ld(a), eb = ld(b);
        // The round trip comes first because the checks after it read their results through the
        // same conversions.
        QCOMPARE(ea.toLongDouble(), a);
        // Operands are never zero, so the division is always defined. Joining the four texts
        // reports each operation that differs for this pair.
        const QString differs = mismatch(a, '+', b, ea + eb, a + b) + mismatch(a, '-', b, ea - eb, a - b)
                                + mismatch(a, '*', b, ea * eb, a * b) + mismatch(a, '/', b, ea / eb, a / b);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        // The same mantissa scaled to hold 0 to 62 whole bits, halves included.
        int unused = 0;
        // frexp leaves a magnitude from 0.5 up to but not including 1, so scaling by at most 2^62
        // keeps the rounded value within int64 and a result must exist.
        const long double scaled = std::ldexp(std::frexp(a, &unused), int(random.bounded(63)));
        const std::optional<std::int64_t> n = ld(scaled).nearestInteger();
        QVERIFY(n.has_value());
        // nearbyint follows the current rounding mode, by default ties to even: 0.75 scaled by 2
        // is 1.5 and gives 2.
        QCOMPARE(static_cast<long double>(*n), std::nearbyint(scaled));
    }
}

QTEST_APPLESS_MAIN(TestExtended)
#include "tst_extended.moc"

#pragma once

#include <cstdint>
#include <optional>

// A binary floating-point number with a 64-bit mantissa, the precision of
// the x87 extended format the chart rows and the POV needle are defined in.
// long double has that format on x86 only (arm64's has 113 mantissa bits),
// so the arithmetic is done here in integers, the same on every
// architecture: each operation takes its exact result and rounds it once to
// 64 bits, to nearest with ties to even, as the x87 unit does.
//
// There is no infinity, NaN or signed zero, and the exponent is not
// bounded: the monitor's values lie far inside the x87 range.
class Extended
{
public:
    constexpr Extended() = default; // zero
    Extended(std::int64_t value);   // exact
    // The nearest Extended to a finite long double.
    static Extended fromLongDouble(long double value);
    // Exact, as long double holds at least 64 mantissa bits.
    long double toLongDouble() const;

    bool isZero() const { return m_mantissa == 0; }

    friend Extended operator+(Extended a, Extended b);
    friend Extended operator-(Extended a, Extended b);
    friend Extended operator*(Extended a, Extended b);
    // The divisor must not be zero: Checked::divide turns that case into a
    // failure first.
    friend Extended operator/(Extended a, Extended b);
    friend bool operator==(const Extended &, const Extended &) = default;

    // Nearest integer, ties to even; nothing when it lies outside 64 bits.
    std::optional<std::int64_t> nearestInteger() const;

private:
    // The one rounding rule: magnitude × 2^exponent, plus less than 2^exponent
    // more when sticky, to a 64-bit mantissa, to nearest with ties to even.
    static Extended rounded(bool negative, unsigned __int128 magnitude, int exponent, bool sticky);

    bool m_negative = false;
    std::uint64_t m_mantissa = 0; // top bit set unless the value is zero
    int m_exponent = 0;           // value = ±mantissa × 2^exponent
};

// The C library's sine and cosine of x, rounded to 64 bits: on x86 its long
// double result as it is; where long double is wider, its nearest 64-bit
// value, which may differ from x86's in the last bit. That is too little to
// move a needle tip: the tips that sit nearest a tie are tested on both.
Extended sin(Extended x);
Extended cos(Extended x);

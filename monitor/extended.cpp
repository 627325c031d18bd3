#include "extended.h"

#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

// Exact conversions to and from long double need at least the 64 bits here,
// and at most the 128 that one unsigned __int128 takes in.
static_assert(std::numeric_limits<long double>::digits >= 64
                  && std::numeric_limits<long double>::digits <= 128,
              "long double needs 64 to 128 mantissa bits");

namespace {

using Wide = unsigned __int128;

int bitLength(Wide v)
{
    const auto high = static_cast<std::uint64_t>(v >> 64);
    return high ? 128 - std::countl_zero(high) : 64 - std::countl_zero(static_cast<std::uint64_t>(v));
}

} // namespace

Extended::Extended(std::int64_t value)
{
    if (value == 0)
        return;
    m_negative = value < 0;
    // Negated as unsigned so that the smallest int64 negates too.
    const std::uint64_t magnitude = m_negative ? 0 - static_cast<std::uint64_t>(value) : value;
    const int shift = std::countl_zero(magnitude);
    m_mantissa = magnitude << shift;
    m_exponent = -shift;
}

Extended Extended::rounded(bool negative, Wide magnitude, int exponent, bool sticky)
{
    Extended r;
    if (magnitude == 0)
        return r; // sticky is never set without bits above it
    r.m_negative = negative;
    const int length = bitLength(magnitude);
    if (length <= 64) {
        // Exact; callers with a sticky rest always pass more than 64 bits.
        r.m_mantissa = static_cast<std::uint64_t>(magnitude) << (64 - length);
        r.m_exponent = exponent - (64 - length);
        return r;
    }
    const int dropped = length - 64;
    std::uint64_t mantissa = static_cast<std::uint64_t>(magnitude >> dropped);
    const Wide rest = magnitude & ((Wide(1) << dropped) - 1);
    const Wide half = Wide(1) << (dropped - 1);
    if (rest > half || (rest == half && (sticky || (mantissa & 1)))) {
        ++mantissa;
        if (mantissa == 0) { // carried out of 64 bits
            mantissa = std::uint64_t(1) << 63;
            ++exponent;
        }
    }
    r.m_mantissa = mantissa;
    r.m_exponent = exponent + dropped;
    return r;
}

Extended Extended::fromLongDouble(long double value)
{
    if (!std::isfinite(value))
        throw std::domain_error("Extended holds finite values only");
    if (value == 0.0L)
        return {};
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(value), &exponent); // [0.5, 1)
    // The mantissa's bits in two exact 64-bit halves.
    const long double top = std::ldexp(fraction, 64);
    const long double high = std::trunc(top);
    const long double low = std::ldexp(top - high, 64);
    const Wide magnitude = (Wide(static_cast<std::uint64_t>(high)) << 64) | static_cast<std::uint64_t>(low);
    return rounded(std::signbit(value), magnitude, exponent - 128, false);
}

long double Extended::toLongDouble() const
{
    const long double magnitude = std::ldexp(static_cast<long double>(m_mantissa), m_exponent);
    return m_negative ? -magnitude : magnitude;
}

Extended operator+(Extended a, Extended b)
{
    if (a.isZero())
        return b;
    if (b.isZero())
        return a;
    if (a.m_exponent < b.m_exponent)
        std::swap(a, b);
    // a has the larger exponent. Both are lifted by 63 bits, so that b keeps
    // enough of itself above its shifted-out rest, which only counts as sticky.
    const Wide big = Wide(a.m_mantissa) << 63;
    const Wide liftedSmall = Wide(b.m_mantissa) << 63;
    const int distance = a.m_exponent - b.m_exponent;
    Wide small = 0;
    bool sticky = false;
    if (distance >= 127) {
        sticky = true;
    } else {
        small = liftedSmall >> distance;
        sticky = distance > 0 && (liftedSmall & ((Wide(1) << distance) - 1)) != 0;
    }
    const int exponent = a.m_exponent - 63;
    if (a.m_negative == b.m_negative)
        return Extended::rounded(a.m_negative, big + small, exponent, sticky);
    if (sticky) // b is then 2^64 times smaller than a: the difference has a's sign
        return Extended::rounded(a.m_negative, big - small - 1, exponent, true);
    if (big >= small)
        return Extended::rounded(a.m_negative, big - small, exponent, false);
    return Extended::rounded(b.m_negative, small - big, exponent, false);
}

Extended operator-(Extended a, Extended b)
{
    if (!b.isZero())
        b.m_negative = !b.m_negative;
    return a + b;
}

Extended operator*(Extended a, Extended b)
{
    if (a.isZero() || b.isZero())
        return {};
    return Extended::rounded(a.m_negative != b.m_negative, Wide(a.m_mantissa) * b.m_mantissa,
                             a.m_exponent + b.m_exponent, false);
}

Extended operator/(Extended a, Extended b)
{
    if (b.isZero())
        throw std::domain_error("Extended division by zero");
    if (a.isZero())
        return {};
    // 126 quotient bits in two long-division steps of 63, the last
    // remainder telling whether anything is left below them.
    const Wide first = Wide(a.m_mantissa) << 63;
    const Wide high = first / b.m_mantissa;
    const Wide second = (first % b.m_mantissa) << 63;
    const Wide low = second / b.m_mantissa;
    const bool sticky = second % b.m_mantissa != 0;
    return Extended::rounded(a.m_negative != b.m_negative, (high << 63) | low,
                             a.m_exponent - b.m_exponent - 126, sticky);
}

std::optional<std::int64_t> Extended::nearestInteger() const
{
    if (isZero())
        return 0;
    if (m_exponent >= 0) {
        // The mantissa's top bit alone is 2^63 or more.
        if (m_exponent > 0 || m_mantissa != (std::uint64_t(1) << 63) || !m_negative)
            return std::nullopt;
        return std::numeric_limits<std::int64_t>::min();
    }
    const int shift = -m_exponent;
    if (shift > 64)
        return 0; // below one half
    const Wide whole = Wide(m_mantissa) << (64 - shift); // 64 fraction bits below
    std::uint64_t magnitude = static_cast<std::uint64_t>(whole >> 64);
    const auto fraction = static_cast<std::uint64_t>(whole);
    const std::uint64_t half = std::uint64_t(1) << 63;
    if (fraction > half || (fraction == half && (magnitude & 1)))
        ++magnitude; // at most 2^63: the whole part was below it
    if (magnitude > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return m_negative && magnitude == (std::uint64_t(1) << 63)
                   ? std::optional<std::int64_t>(std::numeric_limits<std::int64_t>::min())
                   : std::nullopt;
    const auto value = static_cast<std::int64_t>(magnitude);
    return m_negative ? -value : value;
}

Extended sin(Extended x)
{
    return Extended::fromLongDouble(std::sin(x.toLongDouble()));
}

Extended cos(Extended x)
{
    return Extended::fromLongDouble(std::cos(x.toLongDouble()));
}

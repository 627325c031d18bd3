#include "checked.h"

#include "failure.h"

#include <limits>

const char *Failure::what() const noexcept
{
    switch (m_kind) {
    case IntegerOverflow: return "Integer overflow";
    case RangeCheck: return "Range check error";
    case ZeroDivide: return "Floating point division by zero";
    case InvalidOp: return "Invalid floating point operation";
    }
    return "Unknown failure";
}

namespace Checked {

std::uint32_t span(std::uint32_t min, std::uint32_t max)
{
    if (max < min)
        throw Failure(Failure::IntegerOverflow);
    return max - min;
}

Extended divide(Extended a, Extended b)
{
    if (b.isZero())
        throw Failure(a.isZero() ? Failure::InvalidOp : Failure::ZeroDivide);
    return a / b;
}

std::int32_t round(Extended value)
{
    const std::optional<std::int64_t> r = value.nearestInteger();
    if (!r || *r < std::numeric_limits<std::int32_t>::min() || *r > std::numeric_limits<std::int32_t>::max())
        throw Failure(Failure::RangeCheck);
    return static_cast<std::int32_t>(*r);
}

std::int32_t toInt32(std::uint32_t value)
{
    if (value > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        throw Failure(Failure::RangeCheck);
    return static_cast<std::int32_t>(value);
}

} // namespace Checked

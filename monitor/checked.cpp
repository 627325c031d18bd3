/*
 * Checks operands or results and throws a Failure of the matching kind, which what() maps to its
 * message.
 */
#include "checked.h"

#include "failure.h"
#include "monitortext.h"

#include <limits>

const char *Failure::what() const noexcept
{
    switch (m_kind) {
    case IntegerOverflow: return MonitorText::IntegerOverflow;
    case RangeCheck: return MonitorText::RangeCheck;
    case ZeroDivide: return MonitorText::ZeroDivide;
    case InvalidOp: return MonitorText::InvalidOp;
    }
    return MonitorText::UnknownFailure;
}

namespace Checked {

std::uint32_t span(std::uint32_t min, std::uint32_t max)
{
    // Equal bounds pass and give 0, so a span used as a divisor still needs divide().
    if (max < min)
        throw Failure(Failure::IntegerOverflow);
    return max - min;
}

Extended divide(Extended a, Extended b)
{
    // Tested first because Extended's own division throws std::domain_error on zero, which is not
    // a Failure.
    if (b.isZero())
        throw Failure(a.isZero() ? Failure::InvalidOp : Failure::ZeroDivide);
    return a / b;
}

std::int32_t round(Extended value)
{
    const std::optional<std::int64_t> r = value.nearestInteger();
    // An empty result must be caught before *r is read. 2147483647.5 ties to the even 2147483648
    // and fails.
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

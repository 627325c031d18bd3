#pragma once

#include "extended.h"

#include <cstdint>

// Arithmetic that fails with a Failure instead of wrapping or producing
// NaN. Only the operations the monitor must check go through here; the
// floating-point unit is left without traps for the GUI libraries' sake.
namespace Checked {

// max - min as unsigned 32-bit; max below min is an integer overflow.
std::uint32_t span(std::uint32_t min, std::uint32_t max);

// a / b in extended precision: 0 / 0 is an invalid operation, x / 0 a
// division by zero.
Extended divide(Extended a, Extended b);

// Nearest integer, ties to even; outside signed 32 bits is a range check
// error.
std::int32_t round(Extended value);

// An unsigned reading stored into a signed 32-bit memory: 2^31 and above is
// a range check error.
std::int32_t toInt32(std::uint32_t value);

} // namespace Checked

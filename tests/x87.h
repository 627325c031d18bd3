#pragma once

#include <cfloat>

// Whether long double is the x87 extended format (x86 only), which the
// rows and needle tips are defined in: there the hardware is the reference
// the arithmetic is checked against bit for bit.
#if defined(__x86_64__) || defined(__i386__)
inline constexpr bool HasX87 = LDBL_MANT_DIG == 64;
#else
inline constexpr bool HasX87 = false;
#endif

#pragma once

#include "devicestart.h"

// An absolute axis as the checks take it: its declared range (struct
// input_absinfo) and where it is when the checks start.
struct CheckedAxis : DeviceStart::Axis {
    bool hasRange() const { return maximum > minimum; }
    double centre() const { return (double(minimum) + maximum) / 2; }
    double halfRange() const { return (double(maximum) - minimum) / 2; }
    // A value on [-1, 1] across the declared range, 0 at its centre.
    double normalised(double v) const { return hasRange() ? (v - centre()) / halfRange() : 0; }
};

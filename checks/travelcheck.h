#pragma once

#include "axislayout.h"
#include "checkedaxis.h"
#include "checkresults.h"
#include "restwindow.h"

#include <optional>

// The check of a travel axis (a trigger, a pedal, a throttle, a wheel):
// whether it reaches both ends of its declared range, within EndTolerance
// of the range, and where it rests and how much it wanders there.
class TravelCheck
{
public:
    static constexpr double EndTolerance = 0.01;

    // nextStep is what to do while an end is not reached yet.
    TravelCheck(const CheckedAxis &axis, AxisLayout::Rule rule, const char *nextStep);

    void move(int value);
    // The axis rested (its readings stayed within the rest band a while).
    void rested(const RestWindow::Rest &rest);
    void reset();

    const CheckedAxis &axis() const { return m_axis; }
    void setRole(AxisLayout::Rule rule, const char *nextStep)
    {
        m_rule = rule;
        m_nextStep = nextStep;
    }
    // pending is the rest going on now, if any.
    void fill(TravelResult &result, const std::optional<RestWindow::Rest> &pending) const;

private:
    CheckedAxis m_axis;
    AxisLayout::Rule m_rule;
    const char *m_nextStep;
    int m_value, m_lowest, m_highest;
    std::optional<double> m_restValue;
    double m_varianceWeight = 0, m_weight = 0;
};

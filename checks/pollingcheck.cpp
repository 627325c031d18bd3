#include "pollingcheck.h"

#include "reportstats.h"

#include <algorithm>
#include <cmath>

PollingCheck::PollingCheck() : m_count(FineBins), m_sum(FineBins) {}

bool PollingCheck::isPause(Micros gap) const
{
    return gap > ReportStats::PauseFloor && (!m_usual || double(gap) > ReportStats::PauseFactor * *m_usual);
}

bool PollingCheck::interval(Micros gap)
{
    if (gap < 0 || isPause(gap))
        return false;
    const Micros bin = gap / FineBin;
    if (bin < FineBins) {
        ++m_count[static_cast<std::size_t>(bin)];
        m_sum[static_cast<std::size_t>(bin)] += gap;
    } else {
        ++m_overflow;
        m_overflowSum += double(gap);
    }
    ++m_intervals;
    m_total += double(gap);
    if (m_intervals >= 2 * m_usualAt || m_intervals >= m_usualAt + UsualEvery) {
        m_usual = median();
        m_usualAt = m_intervals;
    }
    return true;
}

void PollingCheck::reset()
{
    std::fill(m_count.begin(), m_count.end(), 0);
    std::fill(m_sum.begin(), m_sum.end(), 0);
    m_overflow = 0;
    m_overflowSum = 0;
    m_intervals = 0;
    m_total = 0;
    m_usualAt = 0;
}

double PollingCheck::median() const
{
    const std::int64_t rank = std::max<std::int64_t>(1, (m_intervals + 1) / 2);
    std::int64_t seen = 0;
    for (std::size_t i = 0; i < m_count.size(); ++i) {
        seen += m_count[i];
        if (seen >= rank)
            return double(m_sum[i]) / m_count[i];
    }
    return m_overflow ? m_overflowSum / double(m_overflow) : 0;
}

void PollingCheck::fill(PollingResult &result, const std::string &nextStep) const
{
    result.intervals = m_intervals;
    constexpr int perBin = static_cast<int>(PollingResult::HistogramBinWidth / FineBin);
    result.histogram.fill(0);
    for (int i = 0; i < FineBins; ++i)
        result.histogram[static_cast<std::size_t>(i / perBin)] += m_count[static_cast<std::size_t>(i)];
    result.histogramOverflow = m_overflow;
    result.reportingIntervalUs.reset();
    result.rateClassHz = 0;
    result.movingRateHz = result.jitterUs = result.stabilityPercent = 0;

    if (m_intervals > 0) {
        result.movingRateHz = m_total > 0 ? double(m_intervals) / m_total * double(MicrosPerSecond) : 0;

        // Prefix sums of counts and interval sums over the fine bins.
        std::vector<std::int64_t> count(FineBins + 1), sum(FineBins + 1);
        for (int i = 0; i < FineBins; ++i) {
            count[i + 1] = count[i] + m_count[static_cast<std::size_t>(i)];
            sum[i + 1] = sum[i] + m_sum[static_cast<std::size_t>(i)];
        }
        struct Window {
            std::int64_t count = 0;
            double mean = 0;
        };
        const auto around = [&](double centre) {
            const int lo = std::clamp(static_cast<int>(std::floor(centre * (1 - Tolerance) / FineBin)), 0, FineBins);
            const int hi = std::clamp(static_cast<int>(std::floor(centre * (1 + Tolerance) / FineBin)) + 1, lo, FineBins);
            Window w{count[hi] - count[lo], 0};
            if (w.count > 0)
                w.mean = double(sum[hi] - sum[lo]) / double(w.count);
            return w;
        };

        // The most common interval, give or take the tolerance.
        Window best;
        for (int i = 0; i < FineBins; ++i) {
            if (m_count[static_cast<std::size_t>(i)] == 0)
                continue;
            const Window w = around((i + 0.5) * FineBin);
            if (w.count > best.count)
                best = w;
        }
        double reporting = best.count > 0 ? best.mean : m_overflowSum / double(m_overflow);
        // The smallest of its whole fractions that holds enough intervals:
        // a device on a grid skips polls when nothing changed.
        for (int k = GridDivisors; k >= 2; --k) {
            const double centre = reporting / k;
            if (centre < ShortestInterval)
                continue;
            const Window w = around(centre);
            if (w.count > 0 && double(w.count) >= GridShare * double(m_intervals)) {
                reporting = w.mean;
                break;
            }
        }

        if (reporting > 0) {
            result.reportingIntervalUs = reporting;
            const double rate = double(MicrosPerSecond) / reporting;
            for (int c : RateClasses)
                if (std::abs(std::log2(rate / c)) <= 0.5)
                    result.rateClassHz = c;

            // Each bin's intervals by their mean: within a 5 us bin the
            // spread is lost, which is far below any tolerance here.
            double n = 0, deviations = 0, squares = 0, stable = 0;
            const auto add = [&](double mean, double howMany) {
                const double multiple = std::max(1.0, std::round(mean / reporting)) * reporting;
                const double d = mean - multiple;
                n += howMany;
                deviations += howMany * d;
                squares += howMany * d * d;
                if (std::abs(d) <= Tolerance * reporting)
                    stable += howMany;
            };
            for (std::size_t i = 0; i < m_count.size(); ++i)
                if (m_count[i] > 0)
                    add(double(m_sum[i]) / m_count[i], m_count[i]);
            if (m_overflow > 0)
                add(m_overflowSum / double(m_overflow), double(m_overflow));
            const double mean = deviations / n;
            result.jitterUs = std::sqrt(std::max(0.0, squares / n - mean * mean));
            result.stabilityPercent = stable / n * 100;
        }
    }

    if (m_intervals < IntervalsNeeded) {
        result.check = {Verdict::NotYet, "intervals", double(m_intervals), nextStep};
        return;
    }
    const double shown = shownPercent(result.stabilityPercent);
    const Verdict verdict = shown >= StableSoundFrom ? Verdict::Sound
        : shown >= StableFairFrom                    ? Verdict::Fair
                                                     : Verdict::Faulty;
    result.check = {verdict, "stability_percent", result.stabilityPercent, {}};
}

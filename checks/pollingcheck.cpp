#include "pollingcheck.h"

#include "reportstats.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

using Bin = PollingCheck::Bin;

// The intervals' bins with running totals, so that any stretch of them is
// counted at once.
class Spread
{
public:
    // A stretch of bins: [first, last) into bins(), and the intervals in it.
    struct Stretch {
        std::int64_t lowBin = 0, highBin = 0; // the FineBins it spans, both included
        std::size_t first = 0, last = 0;
        std::int64_t count = 0;
        double mean = 0;
    };

    explicit Spread(std::vector<Bin> bins) : m_bins(std::move(bins)), m_count(m_bins.size() + 1), m_sum(m_bins.size() + 1)
    {
        for (std::size_t i = 0; i < m_bins.size(); ++i) {
            m_count[i + 1] = m_count[i] + m_bins[i].count;
            m_sum[i + 1] = m_sum[i] + m_bins[i].sum;
        }
    }

    const std::vector<Bin> &bins() const { return m_bins; }
    std::int64_t total() const { return m_count.back(); }

    Stretch stretch(std::int64_t lowBin, std::int64_t highBin) const
    {
        Stretch s{lowBin, highBin, 0, 0, 0, 0};
        s.first = static_cast<std::size_t>(
            std::lower_bound(m_bins.begin(), m_bins.end(), lowBin, [](const Bin &b, std::int64_t i) { return b.bin < i; })
            - m_bins.begin());
        s.last = static_cast<std::size_t>(
            std::upper_bound(m_bins.begin(), m_bins.end(), highBin, [](std::int64_t i, const Bin &b) { return i < b.bin; })
            - m_bins.begin());
        s.last = std::max(s.first, s.last);
        s.count = m_count[s.last] - m_count[s.first];
        if (s.count > 0)
            s.mean = double(m_sum[s.last] - m_sum[s.first]) / double(s.count);
        return s;
    }

    // The intervals within Tolerance of centre.
    Stretch window(double centre) const
    {
        const auto bin = [](double us) { return static_cast<std::int64_t>(std::floor(us / PollingCheck::FineBin)); };
        return stretch(std::max<std::int64_t>(0, bin(centre * (1 - PollingCheck::Tolerance))),
                       bin(centre * (1 + PollingCheck::Tolerance)));
    }

    // The median of the intervals in s, as its bin's mean.
    double median(const Stretch &s) const
    {
        const std::int64_t rank = m_count[s.first] + std::max<std::int64_t>(1, (s.count + 1) / 2);
        const auto at = std::lower_bound(m_count.begin() + std::ptrdiff_t(s.first) + 1,
                                         m_count.begin() + std::ptrdiff_t(s.last) + 1, rank);
        const Bin &b = m_bins[static_cast<std::size_t>(at - m_count.begin() - 1)];
        return double(b.sum) / double(b.count);
    }

private:
    std::vector<Bin> m_bins;
    std::vector<std::int64_t> m_count, m_sum; // running totals: [i] of the bins before i
};

// How the intervals sit on a grid of reporting: the share within
// Tolerance of a whole multiple of it, and the standard deviation of their
// distance from the nearest one. Each bin's intervals go by their mean:
// within a 5 us bin the spread is lost, which is far below any tolerance
// here.
struct Fit {
    double share = 0;
    double jitter = 0;
};

Fit fit(const std::vector<Bin> &bins, double reporting)
{
    double n = 0, deviations = 0, squares = 0, stable = 0;
    for (const Bin &b : bins) {
        const double mean = double(b.sum) / double(b.count);
        const double howMany = double(b.count);
        const double d = mean - std::max(1.0, std::round(mean / reporting)) * reporting;
        n += howMany;
        deviations += howMany * d;
        squares += howMany * d * d;
        if (std::abs(d) <= PollingCheck::Tolerance * reporting)
            stable += howMany;
    }
    if (n == 0)
        return {};
    const double mean = deviations / n;
    return {stable / n, std::sqrt(std::max(0.0, squares / n - mean * mean))};
}

// The largest grid that holds GridShare of the intervals and that GridFit
// of them sit on; none when no such grid is there.
std::optional<double> grid(const Spread &spread)
{
    // One grid to try for each run of bins whose windows hold enough and
    // meet: the window that holds the most.
    std::vector<double> grids;
    std::optional<Spread::Stretch> best;
    std::int64_t runEnd = -2;
    for (const Bin &b : spread.bins()) {
        const Spread::Stretch w = spread.window((double(b.bin) + 0.5) * PollingCheck::FineBin);
        if (double(w.count) < PollingCheck::GridShare * double(spread.total()))
            continue;
        if (best && w.lowBin > runEnd + 1) {
            grids.push_back(best->mean);
            best.reset();
        }
        if (!best || w.count > best->count)
            best = w;
        runEnd = std::max(runEnd, w.highBin);
    }
    if (best)
        grids.push_back(best->mean);
    std::sort(grids.begin(), grids.end(), std::greater<>());
    for (double g : grids)
        if (g >= PollingCheck::ShortestInterval && fit(spread.bins(), g).share >= PollingCheck::GridFit)
            return g;
    return std::nullopt;
}

// Where the intervals crowd: the median under the densest window and the
// windows joined to it that hold at least half as many per microsecond.
double crowd(const Spread &spread)
{
    const std::vector<Bin> &bins = spread.bins();
    std::vector<Spread::Stretch> windows;
    std::vector<double> density;
    windows.reserve(bins.size());
    density.reserve(bins.size());
    for (const Bin &b : bins) {
        windows.push_back(spread.window((double(b.bin) + 0.5) * PollingCheck::FineBin));
        density.push_back(double(windows.back().count) / double(windows.back().highBin - windows.back().lowBin + 1));
    }
    const std::size_t densest = static_cast<std::size_t>(std::max_element(density.begin(), density.end()) - density.begin());
    const double enough = density[densest] / 2;
    std::int64_t low = windows[densest].lowBin, high = windows[densest].highBin;
    for (std::size_t i = densest; i-- > 0 && density[i] >= enough && windows[i].highBin + 1 >= low;)
        low = std::min(low, windows[i].lowBin);
    for (std::size_t i = densest + 1; i < bins.size() && density[i] >= enough && windows[i].lowBin <= high + 1; ++i)
        high = std::max(high, windows[i].highBin);
    return spread.median(spread.stretch(low, high));
}

} // namespace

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
        const auto at
            = std::lower_bound(m_long.begin(), m_long.end(), bin, [](const Bin &b, Micros i) { return b.bin < i; });
        if (at != m_long.end() && at->bin == bin) {
            ++at->count;
            at->sum += gap;
        } else {
            m_long.insert(at, {bin, 1, gap});
        }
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
    m_long.clear();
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
    for (const Bin &b : m_long) {
        seen += b.count;
        if (seen >= rank)
            return double(b.sum) / double(b.count);
    }
    return 0;
}

std::vector<PollingCheck::Bin> PollingCheck::bins() const
{
    std::vector<Bin> all;
    for (int i = 0; i < FineBins; ++i)
        if (m_count[static_cast<std::size_t>(i)] > 0)
            all.push_back({i, m_count[static_cast<std::size_t>(i)], m_sum[static_cast<std::size_t>(i)]});
    all.insert(all.end(), m_long.begin(), m_long.end());
    return all;
}

void PollingCheck::fill(PollingResult &result, const std::string &nextStep) const
{
    result.intervals = m_intervals;
    constexpr int perBin = static_cast<int>(PollingResult::HistogramBinWidth / FineBin);
    result.histogram.fill(0);
    for (int i = 0; i < FineBins; ++i)
        result.histogram[static_cast<std::size_t>(i / perBin)] += m_count[static_cast<std::size_t>(i)];
    result.histogramOverflow = 0;
    for (const Bin &b : m_long)
        result.histogramOverflow += static_cast<std::uint64_t>(b.count);
    result.reportingIntervalUs.reset();
    result.rateClassHz = 0;
    result.movingRateHz = result.jitterUs = result.stabilityPercent = 0;

    if (m_intervals > 0) {
        result.movingRateHz = m_total > 0 ? double(m_intervals) / m_total * double(MicrosPerSecond) : 0;
        const Spread spread(bins());
        const std::optional<double> base = grid(spread);
        const double reporting = base ? *base : crowd(spread);
        if (reporting > 0) {
            result.reportingIntervalUs = reporting;
            const double rate = double(MicrosPerSecond) / reporting;
            for (int c : RateClasses)
                if (std::abs(std::log2(rate / c)) <= 0.5)
                    result.rateClassHz = c;
            const Fit sitting = fit(spread.bins(), reporting);
            result.jitterUs = sitting.jitter;
            result.stabilityPercent = sitting.share * 100;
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

/*
 * Turns recorded timestamps into a schedule of due times and plays it against a clock. The
 * constructor builds the schedule, and advance() walks it up to a given replay time, sending each
 * event through deliver(), which updates the state and then tells the observer. A normal read and
 * fastForward() both run advance() and then rearm(), which sets the timer for the next due event.
 * Replay time is the clock less m_started. Timestamps are kept apart from it, as recorded plus an
 * offset that grows with each loop.
 */
#include "recordedjoysticks.h"

#include "evdevjoysticks.h"
#include "eventobserver.h"

#include <linux/input.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>

namespace {

// Later than any replay gets: schedules and timestamps stop growing here,
// which is some 73 000 years on, so sums of them never overflow.
constexpr std::int64_t Never = std::numeric_limits<std::int64_t>::max() / 4;
constexpr std::int64_t DefaultInterval = 10000; // µs, for a recording of fewer than two reports
constexpr std::int64_t ShortestPass = 10000;
// The timer is never armed further ahead; it fires, finds nothing due and
// is armed again.
constexpr std::int64_t LongestWait = std::int64_t(24) * 3600 * 1000000;
// Enough reports to know a device's usual interval.
constexpr std::size_t IntervalSample = 100000;

// With neither argument above Never, the sum is at most half the type's maximum, so it cannot
// overflow before it is cut back.
std::int64_t later(std::int64_t a, std::int64_t b)
{
    return std::min(a + b, Never);
}

// The median of the intervals between reports, from the first ones.
std::int64_t usualInterval(const std::vector<Recording::Event> &events)
{
    std::vector<std::int64_t> intervals;
    std::optional<std::int64_t> last;
    for (const Recording::Event &e : events) {
        if (e.type != EV_SYN || e.code != SYN_REPORT)
            continue;
        // A step of zero or backwards gives no interval, yet that report still becomes the base
        // for the next one, so measuring carries on from the new time after a clock is set back.
        if (last && e.us > *last)
            intervals.push_back(e.us - *last);
        last = e.us;
        if (intervals.size() == IntervalSample)
            break;
    }
    if (intervals.empty())
        return DefaultInterval;
    const auto middle = intervals.begin() + static_cast<std::ptrdiff_t>(intervals.size() / 2);
    // Only the middle element needs its sorted place. An even number of intervals yields the upper
    // of the two middle ones: 8000, 8000, 12000 and 30000 give 12000.
    std::nth_element(intervals.begin(), middle, intervals.end());
    return *middle;
}

} // namespace

std::int64_t RecordedJoysticks::steadyMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

RecordedJoysticks::RecordedJoysticks(Recording recording, std::string path, bool loop, Clock clock)
    : m_recording(std::move(recording))
    , m_path(std::move(path))
    , m_loop(loop)
    , m_clock(std::move(clock))
    , m_start(m_recording.startState())
    , m_state(m_start)
{
    const std::vector<Recording::Event> &events = m_recording.events;
    m_due.reserve(events.size());
    std::int64_t due = 0;
    std::int64_t first = events.empty() ? 0 : events.front().us;
    std::int64_t latest = first;
    // Stamps 100, 300, 200, 250 give due times 0, 200, 200, 250: the step back adds nothing, while
    // latest stays at 300.
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (i > 0)
            due = later(due, std::max<std::int64_t>(events[i].us - events[i - 1].us, 0));
        m_due.push_back(due);
        latest = std::max(latest, events[i].us);
    }
    // With the last event due at 50000 and a usual interval of 8000, a pass lasts 58000. If the
    // stamps rose only 45000 above the first, each pass moves them on by 45000 + 8000 = 53000.
    m_passLength = std::max(later(due, usualInterval(events)), ShortestPass);
    // Timestamps of a pass span no more than its schedule (their rise is
    // made of the steps the schedule adds up), so the next pass's come
    // after all of them, as far after the last as the schedule's pause.
    m_stampStep = later(latest - first, m_passLength - due);

    // A timer that cannot be made leaves the descriptor at -1: the details
    // then read on their own schedule, as for a device without one.
    m_timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    // Time 0 is taken after the schedule is built, so that work does not eat into the replay. It
    // must be set before rearm(), which measures from it.
    m_started = m_clock();
    rearm();
}

RecordedJoysticks::~RecordedJoysticks()
{
    // The observer is told while the timer's descriptor is still open.
    if (m_observer)
        m_observer->deviceClosing();
    if (m_timer >= 0)
        ::close(m_timer);
}

std::uint32_t RecordedJoysticks::idCount()
{
    return JoystickDevices::IdCount;
}

std::uint64_t RecordedJoysticks::serial(std::uint32_t id)
{
    // One device, never unplugged.
    return id == 0 ? 1 : 0;
}

bool RecordedJoysticks::describe(std::uint32_t id, Info *info)
{
    if (id != 0 || !info)
        return false;
    info->devnode = m_path;
    info->description = m_recording.description;
    info->udevKinds = {"joystick"};
    info->driver = DriverName;
    return true;
}

const InputValues *RecordedJoysticks::state(std::uint32_t id)
{
    return id == 0 ? &m_state : nullptr;
}

void RecordedJoysticks::watch(std::uint32_t id, EventObserver *observer)
{
    if (id == 0)
        m_observer = observer;
}

void RecordedJoysticks::unwatch(EventObserver *observer)
{
    // An observer that has since been replaced leaves its successor in place.
    if (m_observer == observer)
        m_observer = nullptr;
}

void RecordedJoysticks::takeHotplugNews(std::uint32_t)
{
    // One device, there from start to end: no news.
}

int RecordedJoysticks::readNow(std::uint32_t id)
{
    if (id != 0)
        return -ENODEV;
    pump();
    return 0;
}

// -1 stands for an empty ID as well as for a timer that could not be made.
int RecordedJoysticks::readableFd(std::uint32_t id)
{
    return id == 0 ? m_timer : -1;
}

std::vector<NodeStatus> RecordedJoysticks::nodes() const
{
    NodeStatus node;
    node.devnode = m_path;
    node.name = m_recording.description.name;
    node.idKnown = true;
    node.bustype = m_recording.description.id.bustype;
    node.vendor = m_recording.description.id.vendor;
    node.product = m_recording.description.id.product;
    node.udevJoystick = true;
    node.verdict = NodeStatus::Verdict::Joystick;
    node.id = 0;
    return {node};
}

std::size_t RecordedJoysticks::fastForward(std::optional<std::int64_t> span)
{
    std::int64_t target = span ? std::clamp<std::int64_t>(*span, 0, Never) : (m_due.empty() ? 0 : m_due.back());
    // Started at 1000 with the clock at 6000, 5000 have passed: a target of 20000 moves m_started
    // to -14000, while a target of 3000 is raised to 5000.
    const std::int64_t now = m_clock();
    // The replay's clock jumps ahead; it never goes back.
    if (now - m_started < target)
        m_started = now - target;
    else
        target = now - m_started;
    // Unlike pump(), this sets no limit, so nothing due by the target is left for a later read.
    const std::size_t count = advance(target, std::numeric_limits<std::size_t>::max());
    rearm();
    return count;
}

std::optional<std::int64_t> RecordedJoysticks::stampAt(std::int64_t span) const
{
    // The event before the first one due after span is the last due by then, also among several
    // due together. With due times 0, 200, 200, 250 and stamps 100, 300, 200, 250, a span of 230
    // gives 200 + 30 = 230.
    const auto due = std::upper_bound(m_due.begin(), m_due.end(), span);
    if (due == m_due.begin())
        return std::nullopt;
    const std::size_t last = static_cast<std::size_t>(due - m_due.begin()) - 1;
    return later(m_recording.events[last].us, span - m_due[last]);
}

bool RecordedJoysticks::finished() const
{
    return !nextDue().has_value();
}

void RecordedJoysticks::pump()
{
    // Reading clears the expiry that made the descriptor readable; being non-blocking, it returns
    // at once when the timer has not fired. Events left over by the limit are already due, so
    // rearm() makes it readable again almost immediately.
    if (m_timer >= 0) {
        std::uint64_t expirations = 0;
        (void)!::read(m_timer, &expirations, sizeof expirations);
    }
    advance(m_clock() - m_started, MaxEventsPerRead);
    rearm();
}

void RecordedJoysticks::rearm()
{
    if (m_timer < 0)
        return;
    // Left all zero when no event is to come, which disarms the timer. The interval stays zero in
    // either case, so it fires once per arming.
    itimerspec schedule{};
    if (const std::optional<std::int64_t> due = nextDue()) {
        const std::int64_t wait = std::clamp<std::int64_t>(*due - (m_clock() - m_started), 0, LongestWait);
        schedule.it_value.tv_sec = static_cast<time_t>(wait / 1000000);
        schedule.it_value.tv_nsec = static_cast<long>(wait % 1000000 * 1000);
        // Due already: a zero time would disarm the timer instead.
        if (wait == 0)
            schedule.it_value.tv_nsec = 1;
    }
    timerfd_settime(m_timer, 0, &schedule, nullptr);
}

std::optional<std::int64_t> RecordedJoysticks::nextDue() const
{
    if (m_due.empty())
        return std::nullopt;
    if (m_next < m_due.size())
        return later(m_passStart, m_due[m_next]);
    // Once the pass start has reached Never it can grow no further, and without this stop
    // advance() could repeat passes at the same time without end.
    if (!m_loop || m_passStart >= Never)
        return std::nullopt;
    return later(later(m_passStart, m_passLength), m_due.front());
}

std::size_t RecordedJoysticks::advance(std::int64_t at, std::size_t limit)
{
    const std::vector<Recording::Event> &events = m_recording.events;
    std::size_t count = 0;
    while (count < limit) {
        const std::optional<std::int64_t> due = nextDue();
        if (!due || *due > at)
            break;
        // The next pass is entered only when its first event is due. Until then m_next rests at
        // the end, which is how nextDue() knows to look one pass ahead.
        if (m_next == events.size()) {
            m_passStart = later(m_passStart, m_passLength);
            m_stampOffset = later(m_stampOffset, m_stampStep);
            m_next = 0;
            m_passBegins = true;
        }
        const Recording::Event &e = events[m_next];
        const std::int64_t stamp = e.us + m_stampOffset;
        // The made-up report carries the stamp of the pass's first event and goes out just before
        // it. Its events count neither towards the limit nor in the result.
        if (m_passBegins) {
            backToStart(stamp);
            m_passBegins = false;
        }
        deliver(stamp, e.type, e.code, e.value, false);
        ++m_next;
        ++count;
    }
    return count;
}

void RecordedJoysticks::backToStart(std::int64_t stamp)
{
    // Only controls that differ from the start are sent, and the closing SYN_REPORT only if there
    // were some, so a pass that ends where it began adds nothing.
    bool changed = false;
    for (const DeviceDescription::Axis &axis : m_recording.description.axes) {
        const int value = m_start.absValue(axis.code);
        if (m_state.absValue(axis.code) != value) {
            deliver(stamp, EV_ABS, axis.code, value, true);
            changed = true;
        }
    }
    for (unsigned code : m_recording.description.keys) {
        const bool down = m_start.keyDown(code);
        if (m_state.keyDown(code) != down) {
            deliver(stamp, EV_KEY, code, down ? 1 : 0, true);
            changed = true;
        }
    }
    if (changed)
        deliver(stamp, EV_SYN, SYN_REPORT, 0, true);
}

void RecordedJoysticks::deliver(std::int64_t stamp, unsigned type, unsigned code, int value, bool synthetic)
{
    // Applied even with nobody watching, so that state() follows the replay, and before the
    // observer is called, so that it finds the event already in the state.
    m_state.apply(type, code, value);
    if (!m_observer)
        return;
    input_event event{};
    event.input_event_sec = static_cast<decltype(event.input_event_sec)>(stamp / 1000000);
    event.input_event_usec = static_cast<decltype(event.input_event_usec)>(stamp % 1000000);
    event.type = static_cast<std::uint16_t>(type);
    event.code = static_cast<std::uint16_t>(code);
    event.value = value;
    m_observer->deviceEvent(event, synthetic);
}

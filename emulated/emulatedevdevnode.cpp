#include "emulatedevdevnode.h"

#include "eventcodename.h"

// glib names a struct member "signals"; keep umockdev's headers away from
// anything that defines it as a keyword.
#include <umockdev.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// How long an unplug waits for a reader to meet the failure or let go of
// the node: only a reader that never reads it again waits this long.
constexpr auto UnplugGrace = std::chrono::seconds(5);

// The kernel's estimate of the events in one report, times the eight
// reports it keeps, rounded up to a power of two, at least 64.
std::size_t kernelQueueSize(const FixtureDevice &device)
{
    const std::size_t perReport = 1 + device.axes().size() + 7;
    std::size_t size = 64;
    while (size < perReport * 8)
        size *= 2;
    return size;
}

// How many bytes the kernel's bit masks of each event type take.
int bitBytes(unsigned type)
{
    switch (type) {
    case 0: case EV_REL: case EV_ABS: case EV_MSC: case EV_SW: case EV_LED: case EV_SND:
        return 8;
    case EV_KEY:
        return 96;
    case EV_FF:
        return 16;
    default:
        return -1;
    }
}

// What the kernel makes of a new value of an axis with fuzz before anyone
// reads it: within half the fuzz of the last value it is the last value,
// within the fuzz three parts old to one new, within twice the fuzz the
// mean of the two.
int defuzzed(int value, const input_absinfo &axis)
{
    const int old = axis.value, fuzz = axis.fuzz;
    if (fuzz <= 0)
        return value;
    const auto within = [&](int limit) { return value > old - limit && value < old + limit; };
    if (within(fuzz / 2))
        return old;
    if (within(fuzz))
        return static_cast<int>((3LL * old + value) / 4);
    if (within(2 * fuzz))
        return static_cast<int>((static_cast<long long>(old) + value) / 2);
    return value;
}

timeval realNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return {now.tv_sec, now.tv_nsec / 1000};
}

// start moved by micros, which may be negative.
timeval after(const timeval &start, long long micros)
{
    const long long us = start.tv_sec * 1000000LL + start.tv_usec + micros;
    const long long seconds = us >= 0 ? us / 1000000 : -((-us + 999999) / 1000000);
    return {static_cast<time_t>(seconds), static_cast<suseconds_t>(us - seconds * 1000000)};
}

long long micros(const timespec &t)
{
    return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

// How far clock runs ahead of the real-time clock, in microseconds. Read
// between two looks at the real-time clock, and the closest pair of a few
// kept, so that being preempted in between does not skew it.
long long clockShift(clockid_t clock)
{
    if (clock == CLOCK_REALTIME)
        return 0;
    long long best = 0, narrowest = -1;
    for (int attempt = 0; attempt < 5; ++attempt) {
        timespec before{}, other{}, later{};
        clock_gettime(CLOCK_REALTIME, &before);
        clock_gettime(clock, &other);
        clock_gettime(CLOCK_REALTIME, &later);
        const long long gap = micros(later) - micros(before);
        if (narrowest < 0 || gap < narrowest) {
            narrowest = gap;
            best = micros(other) - (micros(before) + gap / 2);
        }
    }
    return best;
}

input_event stamped(unsigned type, unsigned code, int value, const timeval &when = realNow())
{
    input_event ev{};
    ev.input_event_sec = when.tv_sec;
    ev.input_event_usec = when.tv_usec;
    ev.type = static_cast<__u16>(type);
    ev.code = static_cast<__u16>(code);
    ev.value = value;
    return ev;
}

void makeRaw(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
}

} // namespace

EmulatedEvdevNode::EmulatedEvdevNode(UMockdevTestbed *testbed, const FixtureDevice &device, int number, bool withUdev)
    : m_testbed(testbed), m_device(device), m_number(number), m_devnode(FixtureDevice::devnode(number)),
      m_syspath(FixtureDevice::syspath(number)), m_queueSize(kernelQueueSize(device))
{
    for (const FixtureDevice::Axis &axis : device.axes()) {
        input_absinfo info{};
        info.value = axis.value;
        info.minimum = axis.minimum;
        info.maximum = axis.maximum;
        info.fuzz = axis.fuzz;
        info.flat = axis.flat;
        info.resolution = axis.resolution;
        m_abs[axis.code] = info;
    }

    GError *error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed, device.umockdevText(number, withUdev).c_str(), &error)) {
        m_error = std::string("umockdev refused the device: ") + error->message;
        g_error_free(error);
        return;
    }
    m_handler = umockdev_ioctl_base_new();
    g_signal_connect(m_handler, "handle-ioctl", G_CALLBACK(onIoctl), this);
    g_signal_connect(m_handler, "handle-read", G_CALLBACK(onRead), this);
    g_signal_connect(m_handler, "client-connected", G_CALLBACK(onConnected), this);
    g_signal_connect(m_handler, "handle-write", G_CALLBACK(onWrite), this);
    g_signal_connect(m_handler, "client-connected", G_CALLBACK(onFileOpened), this);
    if (!umockdev_testbed_attach_ioctl(testbed, m_devnode.c_str(), m_handler, &error)) {
        m_error = std::string("umockdev cannot take the node's ioctls: ") + error->message;
        g_error_free(error);
        return;
    }
    m_master = umockdev_testbed_get_dev_fd(testbed, m_devnode.c_str());
    char *root = umockdev_testbed_get_root_dir(testbed);
    const std::string link = std::string(root) + m_devnode;
    g_free(root);
    char pts[PATH_MAX] = {};
    if (m_master < 0 || ::readlink(link.c_str(), pts, sizeof pts - 1) <= 0) {
        m_error = "umockdev made no terminal for " + m_devnode;
        return;
    }
    m_probe = ::open(pts, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_probe < 0) {
        m_error = std::string("cannot open ") + pts + ": " + std::strerror(errno);
        return;
    }
    // Byte by byte, no echo: the terminal only carries wake-ups.
    makeRaw(m_probe);
    m_ok = true;
}

EmulatedEvdevNode::~EmulatedEvdevNode()
{
    stopPlaying();
    if (m_handler) {
        g_signal_handlers_disconnect_by_data(m_handler, this);
        g_object_unref(m_handler);
    }
    for (auto &[client, reader] : m_readers)
        g_object_unref(client);
    if (m_probe >= 0)
        ::close(m_probe);
}

void EmulatedEvdevNode::onConnected(UMockdevIoctlBase *, UMockdevIoctlClient *client, void *self)
{
    auto *node = static_cast<EmulatedEvdevNode *>(self);
    std::lock_guard lock(node->m_mutex);
    node->readerOf(client);
    node->m_opened = true;
    node->m_changed.notify_all();
}

int EmulatedEvdevNode::onIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, void *self)
{
    static_cast<EmulatedEvdevNode *>(self)->ioctl(client);
    return TRUE;
}

int EmulatedEvdevNode::onRead(UMockdevIoctlBase *, UMockdevIoctlClient *client, void *self)
{
    static_cast<EmulatedEvdevNode *>(self)->read(client);
    return TRUE;
}

EmulatedEvdevNode::Reader &EmulatedEvdevNode::readerOf(UMockdevIoctlClient *client)
{
    auto found = m_readers.find(client);
    if (found == m_readers.end()) {
        g_object_ref(client);
        found = m_readers.emplace(client, Reader{}).first;
    }
    return found->second;
}

void EmulatedEvdevNode::setClock(UMockdevIoctlClient *client)
{
    GError *gerror = nullptr;
    UMockdevIoctlData *data =
        umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(int), &gerror);
    if (!data) {
        if (gerror)
            g_error_free(gerror);
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    int clock = -1;
    std::memcpy(&clock, data->data, sizeof clock);
    g_object_unref(data);
    std::optional<EventScript::Report> before;
    {
        std::lock_guard lock(m_mutex);
        before.swap(m_atClockSet);
    }
    if (before)
        deliver(*before, realNow());
    std::lock_guard lock(m_mutex);
    if (m_unplugged) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return;
    }
    // The clocks the kernel takes.
    if (clock != CLOCK_REALTIME && clock != CLOCK_MONOTONIC && clock != CLOCK_BOOTTIME) {
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return;
    }
    Reader &reader = readerOf(client);
    m_ready = true;
    m_changed.notify_all();
    if (clock != reader.clock) {
        reader.clock = clock;
        // Taken once, so that every event of the reader moves by the same
        // amount and the intervals between them stay as they were.
        reader.clockShift = clockShift(clock);
        // As the kernel does: what waits is stamped on the old clock, so it
        // goes, and SYN_DROPPED on the new one says so, readable with the
        // next complete report.
        if (!reader.queue.empty()) {
            reader.queue.assign(1, stamped(EV_SYN, SYN_DROPPED, 0, after(realNow(), reader.clockShift)));
            reader.complete = 0;
            quietUnlessWaiting();
        }
    }
    umockdev_ioctl_client_complete(client, 0, 0);
}

void EmulatedEvdevNode::ioctl(UMockdevIoctlClient *client)
{
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    if (request == EVIOCSCLOCKID)
        return setClock(client);
    if (forceFeedbackIoctl(client, request))
        return;
    if (setAbsIoctl(client, request))
        return;
    const unsigned type = _IOC_TYPE(request), nr = _IOC_NR(request), size = _IOC_SIZE(request);
    const bool reads = _IOC_DIR(request) & _IOC_READ;

    std::vector<unsigned char> answer;
    long result = 0;
    int error = 0;
    auto fail = [&](int e) { result = -1, error = e; };
    // Variable-length answers are cut to the caller's buffer; the result is
    // the length given.
    auto give = [&](const void *data, std::size_t length) {
        length = std::min<std::size_t>(length, size);
        answer.assign(static_cast<const unsigned char *>(data), static_cast<const unsigned char *>(data) + length);
        result = static_cast<long>(length);
    };
    auto text = [&](const std::string &s) {
        if (s.empty())
            return fail(ENOENT);
        give(s.c_str(), s.size() + 1);
    };

    {
        std::lock_guard lock(m_mutex);
        if (m_unplugged) {
            fail(ENODEV);
            readerOf(client).failed = true;
            m_changed.notify_all();
        } else if (type != 'E') {
            fail(ENOTTY);
        } else if (request == EVIOCGVERSION) {
            const int version = EV_VERSION;
            give(&version, sizeof version);
            result = 0;
        } else if (request == EVIOCGID) {
            const input_id id{static_cast<__u16>(m_device.id()[0]), static_cast<__u16>(m_device.id()[1]),
                              static_cast<__u16>(m_device.id()[2]), static_cast<__u16>(m_device.id()[3])};
            give(&id, sizeof id);
            result = 0;
        } else if (request == EVIOCGRAB || request == EVIOCREVOKE) {
            // Accepted; nobody else reads this node.
        } else if (reads && nr == _IOC_NR(EVIOCGNAME(0))) {
            text(m_device.name());
        } else if (reads && nr == _IOC_NR(EVIOCGPHYS(0))) {
            text(m_device.phys());
        } else if (reads && nr == _IOC_NR(EVIOCGUNIQ(0))) {
            text(m_device.uniq());
        } else if (reads && nr == _IOC_NR(EVIOCGPROP(0))) {
            const auto bits = m_device.bits(INPUT_PROP_MAX + 1, 8);
            give(bits.data(), bits.size());
        } else if (reads && nr == _IOC_NR(EVIOCGKEY(0))) {
            give(m_keys, sizeof m_keys);
        } else if (reads && (nr == _IOC_NR(EVIOCGLED(0)) || nr == _IOC_NR(EVIOCGSND(0))
                             || nr == _IOC_NR(EVIOCGSW(0)))) {
            const unsigned char none[8] = {};
            give(none, sizeof none);
        } else if (reads && nr >= _IOC_NR(EVIOCGBIT(0, 0)) && nr < _IOC_NR(EVIOCGBIT(EV_MAX + 1, 0))) {
            const unsigned ev = nr - _IOC_NR(EVIOCGBIT(0, 0));
            if (const int bytes = bitBytes(ev); bytes > 0) {
                const auto bits = m_device.bits(ev, static_cast<std::size_t>(bytes));
                give(bits.data(), bits.size());
            } else {
                fail(EINVAL);
            }
        } else if (reads && nr >= _IOC_NR(EVIOCGABS(0)) && nr <= _IOC_NR(EVIOCGABS(ABS_MAX))) {
            const auto axis = m_abs.find(nr - _IOC_NR(EVIOCGABS(0)));
            if (axis == m_abs.end()) {
                fail(EINVAL);
            } else {
                give(&axis->second, sizeof axis->second);
                result = 0;
            }
        } else {
            fail(EINVAL);
        }
    }

    if (!answer.empty()) {
        GError *gerror = nullptr;
        UMockdevIoctlData *data =
            umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, answer.size(), &gerror);
        if (!data) {
            if (gerror)
                g_error_free(gerror);
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return;
        }
        umockdev_ioctl_data_update(data, 0, answer.data(), static_cast<gint>(answer.size()));
        g_object_unref(data);
    }
    umockdev_ioctl_client_complete(client, result, error);
}

void EmulatedEvdevNode::read(UMockdevIoctlClient *client)
{
    UMockdevIoctlData *buffer = umockdev_ioctl_client_get_arg(client);
    const std::size_t room = static_cast<std::size_t>(buffer->data_len) / sizeof(input_event);
    std::vector<input_event> events;
    {
        std::lock_guard lock(m_mutex);
        if (m_unplugged) {
            readerOf(client).failed = true;
            m_changed.notify_all();
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return;
        }
        if (room == 0) {
            umockdev_ioctl_client_complete(client, -1, EINVAL);
            return;
        }
        if (m_failingReads > 0) {
            --m_failingReads;
            umockdev_ioctl_client_complete(client, -1, m_readError);
            return;
        }
        Reader &reader = readerOf(client);
        m_ready = true;
        m_changed.notify_all();
        const std::size_t n = std::min(room, reader.complete);
        events.assign(reader.queue.begin(), reader.queue.begin() + static_cast<std::ptrdiff_t>(n));
        reader.queue.erase(reader.queue.begin(), reader.queue.begin() + static_cast<std::ptrdiff_t>(n));
        reader.complete -= n;
        if (m_paced)
            m_changed.notify_all();
        quietUnlessWaiting();
    }
    if (events.empty()) {
        umockdev_ioctl_client_complete(client, -1, EAGAIN);
        return;
    }
    const std::size_t bytes = events.size() * sizeof(input_event);
    umockdev_ioctl_data_update(buffer, 0, reinterpret_cast<guint8 *>(events.data()), static_cast<gint>(bytes));
    umockdev_ioctl_client_complete(client, static_cast<long>(bytes), 0);
}

void EmulatedEvdevNode::push(Reader &reader, input_event event)
{
    const timeval when = after({event.input_event_sec, event.input_event_usec}, reader.clockShift);
    event.input_event_sec = when.tv_sec;
    event.input_event_usec = when.tv_usec;
    reader.queue.push_back(event);
    // The kernel's ring holds one event less than its size. When it is
    // full, everything unread goes, and the reader finds SYN_DROPPED and the
    // newest event, readable once the next report is complete.
    if (reader.queue.size() >= m_queueSize) {
        reader.queue.clear();
        reader.queue.push_back(stamped(EV_SYN, SYN_DROPPED, 0, {event.input_event_sec, event.input_event_usec}));
        reader.queue.push_back(event);
        reader.complete = 0;
        ++m_overflows;
    }
    if (event.type == EV_SYN && event.code == SYN_REPORT)
        reader.complete = reader.queue.size();
}

bool EmulatedEvdevNode::roomFor(const EventScript::Report &report) const
{
    const std::size_t events = report.events.size() + 1;
    return std::all_of(m_readers.begin(), m_readers.end(),
                       [&](const auto &r) {
                           return r.second.queue.size() + events < m_queueSize
                                  || !umockdev_ioctl_client_get_connected(r.first);
                       });
}

void EmulatedEvdevNode::setPaced(bool paced)
{
    std::lock_guard lock(m_mutex);
    m_paced = paced;
}

void EmulatedEvdevNode::sendAtNextClockSet(EventScript::Report report)
{
    std::lock_guard lock(m_mutex);
    m_atClockSet = std::move(report);
}

void EmulatedEvdevNode::quietUnlessWaiting()
{
    const bool waiting
        = std::any_of(m_readers.begin(), m_readers.end(), [](const auto &r) { return r.second.complete > 0; });
    if (waiting)
        return;
    // Take the wake-up back, so that poll() stops saying readable.
    char drain[64];
    while (::read(m_probe, drain, sizeof drain) > 0) {
    }
    m_awake = false;
}

void EmulatedEvdevNode::wake()
{
    if (m_awake)
        return;
    const char byte = 0;
    if (::write(m_master, &byte, 1) == 1)
        m_awake = true;
}

void EmulatedEvdevNode::send(const EventScript::Report &report)
{
    deliver(report, realNow());
}

void EmulatedEvdevNode::deliver(const EventScript::Report &report, const timeval &when)
{
    std::lock_guard lock(m_mutex);
    if (m_unplugged)
        return;
    // As in the kernel, only changes reach the readers, after the
    // force-feedback events written since the last report.
    std::vector<input_event> changes;
    for (const EventScript::Event &e : m_echoes)
        changes.push_back(stamped(e.type, e.code, e.value, when));
    m_echoes.clear();
    for (const EventScript::Event &e : report.events) {
        if (e.type == EV_KEY && e.code <= KEY_MAX) {
            const unsigned char bit = static_cast<unsigned char>(1u << (e.code % 8));
            const bool down = e.value != 0;
            if (down == ((m_keys[e.code / 8] & bit) != 0))
                continue;
            m_keys[e.code / 8] = static_cast<unsigned char>(down ? m_keys[e.code / 8] | bit : m_keys[e.code / 8] & ~bit);
        } else if (e.type == EV_ABS) {
            const auto axis = m_abs.find(e.code);
            if (axis == m_abs.end())
                continue;
            const int value = e.code >= ABS_MT_SLOT ? e.value : defuzzed(e.value, axis->second);
            if (axis->second.value == value)
                continue;
            axis->second.value = value;
            changes.push_back(stamped(e.type, e.code, value, when));
            continue;
        }
        changes.push_back(stamped(e.type, e.code, e.value, when));
    }
    if (changes.empty())
        return;
    changes.push_back(stamped(EV_SYN, SYN_REPORT, 0, when));

    for (auto it = m_readers.begin(); it != m_readers.end();) {
        if (!umockdev_ioctl_client_get_connected(it->first)) {
            g_object_unref(it->first);
            it = m_readers.erase(it);
            continue;
        }
        Reader &reader = it->second;
        if (report.lost) {
            reader.queue.assign(1, stamped(EV_SYN, SYN_DROPPED, 0, after(when, reader.clockShift)));
            reader.complete = 0;
            ++m_overflows;
        } else {
            for (const input_event &ev : changes)
                push(reader, ev);
        }
        ++it;
    }
    if (std::any_of(m_readers.begin(), m_readers.end(), [](const auto &r) { return r.second.complete > 0; }))
        wake();
}

void EmulatedEvdevNode::play(EventScript script)
{
    stopPlaying();
    m_stop = false;
    m_played = false;
    m_player = std::thread([this, script = std::move(script)] {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return (m_paced ? m_ready : m_opened) || m_stop; });
        const auto start = std::chrono::steady_clock::now();
        const timeval realStart = realNow();
        for (const EventScript::Report &report : script.reports()) {
            if (m_unplugAt && std::chrono::microseconds(report.us) >= *m_unplugAt)
                break;
            if (m_changed.wait_until(lock, start + std::chrono::microseconds(report.us), [this] { return m_stop; }))
                break;
            if (m_paced) {
                // A reader that went away without a word is seen only here.
                while (!m_stop && !m_unplugged && !roomFor(report))
                    m_changed.wait_for(lock, std::chrono::milliseconds(50));
                if (m_stop)
                    break;
            }
            lock.unlock();
            deliver(report, after(realStart, report.us));
            lock.lock();
        }
        if (m_unplugAt && !m_stop && !m_changed.wait_until(lock, start + *m_unplugAt, [this] { return m_stop; })) {
            const UnplugOrder order = m_unplugOrder;
            lock.unlock();
            leave(order);
            lock.lock();
        }
        m_played = true;
        m_changed.notify_all();
    });
}

void EmulatedEvdevNode::stream(int rate, std::function<EventScript::Report(long)> next)
{
    stopPlaying();
    m_stop = false;
    m_played = false;
    m_player = std::thread([this, rate, next = std::move(next)] {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_opened || m_stop; });
        const auto start = std::chrono::steady_clock::now();
        const timeval realStart = realNow();
        for (long n = 0;; ++n) {
            const long long offset = n * 1000000LL / rate;
            if (m_changed.wait_until(lock, start + std::chrono::microseconds(offset), [this] { return m_stop; }))
                break;
            lock.unlock();
            deliver(next(n), after(realStart, offset));
            lock.lock();
        }
        m_played = true;
        m_changed.notify_all();
    });
}

bool EmulatedEvdevNode::waitPlayed(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_played || m_unplugged; });
}

bool EmulatedEvdevNode::waitOpened(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_opened; });
}

void EmulatedEvdevNode::stopPlaying()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_changed.notify_all();
    }
    if (m_player.joinable())
        m_player.join();
}

void EmulatedEvdevNode::failReads(int error, int count)
{
    std::lock_guard lock(m_mutex);
    m_readError = error;
    m_failingReads = count;
}

void EmulatedEvdevNode::unplug(UnplugOrder order)
{
    stopPlaying();
    {
        // Only the destructor's stop cuts the wait for readers short.
        std::lock_guard lock(m_mutex);
        m_stop = false;
    }
    leave(order);
}

void EmulatedEvdevNode::unplugAt(std::chrono::milliseconds at, UnplugOrder order)
{
    std::lock_guard lock(m_mutex);
    m_unplugAt = at;
    m_unplugOrder = order;
}

void EmulatedEvdevNode::leave(UnplugOrder order)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_leaving)
            return;
        m_leaving = true;
    }
    switch (order) {
    case UnplugOrder::AtOnce:
        hangUp();
        announceRemoval();
        break;
    case UnplugOrder::HangUpFirst:
        hangUp();
        waitForReaders([](const Reader &reader, bool connected) { return reader.failed || !connected; });
        announceRemoval();
        break;
    case UnplugOrder::UdevFirst:
        announceRemoval();
        waitForReaders([](const Reader &, bool connected) { return !connected; });
        hangUp();
        break;
    }
    umockdev_testbed_remove_device(m_testbed, m_syspath.c_str());
}

void EmulatedEvdevNode::hangUp()
{
    std::lock_guard lock(m_mutex);
    m_unplugged = true;
    m_changed.notify_all();
    // poll() says readable, so that a reader waiting for events reads and
    // meets ENODEV, as the kernel's POLLHUP wakes it.
    wake();
}

void EmulatedEvdevNode::announceRemoval()
{
    umockdev_testbed_uevent(m_testbed, m_syspath.c_str(), "remove");
}

void EmulatedEvdevNode::waitForReaders(const std::function<bool(const Reader &, bool)> &done)
{
    const auto deadline = std::chrono::steady_clock::now() + UnplugGrace;
    std::unique_lock lock(m_mutex);
    auto allDone = [&] {
        return std::all_of(m_readers.begin(), m_readers.end(), [&](const auto &r) {
            return done(r.second, umockdev_ioctl_client_get_connected(r.first));
        });
    };
    // Letting go of the node tells nobody: look again now and then.
    while (!m_stop && !allDone() && std::chrono::steady_clock::now() < deadline)
        m_changed.wait_for(lock, std::chrono::milliseconds(20));
}

EmulatedEvdevNode::OpenFiles::~OpenFiles()
{
    {
        std::lock_guard lock(mutex);
        stopping = true;
        stop.notify_all();
    }
    if (watch.joinable())
        watch.join();
    for (auto &[client, number] : numbers)
        g_object_unref(client);
}

void EmulatedEvdevNode::onFileOpened(UMockdevIoctlBase *, UMockdevIoctlClient *client, void *self)
{
    static_cast<EmulatedEvdevNode *>(self)->fileOpened(client);
}

// Called before umockdev passes on any request of the new file. Looks
// through /proc, so not under m_mutex: the player may deliver meanwhile.
void EmulatedEvdevNode::fileOpened(UMockdevIoctlClient *client)
{
    std::lock_guard lock(m_files.mutex);
    if (!m_files.descriptors) {
        char pts[PATH_MAX] = {};
        const std::string probe = "/proc/self/fd/" + std::to_string(m_probe);
        if (::readlink(probe.c_str(), pts, sizeof pts - 1) <= 0)
            pts[0] = '\0'; // nothing will match: every open is told as unknown
        m_files.descriptors = std::make_unique<OpenDescriptors>(pts, m_probe);
        m_files.watch = std::thread([this] { watchFiles(); });
    }
    g_object_ref(client);
    m_files.numbers[client] = m_forceFeedback.open(m_files.descriptors->opened());
}

void EmulatedEvdevNode::watchFiles()
{
    std::unique_lock lock(m_files.mutex);
    // umockdev's close() lets go of the connection just before the
    // descriptor, so a file seen closed is looked for once more on the next
    // round, and told of only then: a descriptor number used again after
    // that is a new open.
    std::vector<int> closing;
    while (!m_files.stop.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_files.stopping; })) {
        const std::vector<int> closed = std::move(closing);
        closing.clear();
        for (auto &[client, number] : m_files.numbers) {
            if (number && !umockdev_ioctl_client_get_connected(client)) {
                closing.push_back(number);
                number = 0;
            }
        }
        if (closed.empty())
            continue;
        m_files.descriptors->closed();
        lock.unlock();
        for (int file : closed)
            m_forceFeedback.close(file);
        lock.lock();
    }
}

int EmulatedEvdevNode::fileOf(UMockdevIoctlClient *client)
{
    std::lock_guard lock(m_files.mutex);
    const auto found = m_files.numbers.find(client);
    return found == m_files.numbers.end() ? 0 : found->second;
}

bool EmulatedEvdevNode::forceFeedbackIoctl(UMockdevIoctlClient *client, unsigned long request)
{
    if (request != EVIOCGEFFECTS && request != EVIOCSFF && request != EVIOCRMFF)
        return false;
    {
        std::lock_guard lock(m_mutex);
        if (m_unplugged) {
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return true;
        }
    }
    const int file = fileOf(client);
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    if (request == EVIOCRMFF) {
        // The argument is the effect's id itself, not a pointer to it.
        long id = 0;
        std::memcpy(&id, arg->data, std::min<std::size_t>(sizeof id, static_cast<std::size_t>(arg->data_len)));
        const int error = m_forceFeedback.remove(file, static_cast<int>(id));
        umockdev_ioctl_client_complete(client, error ? -1 : 0, error);
        return true;
    }
    const std::size_t size = request == EVIOCSFF ? sizeof(ff_effect) : sizeof(int);
    GError *gerror = nullptr;
    UMockdevIoctlData *data = umockdev_ioctl_data_resolve(arg, 0, size, &gerror);
    if (!data) {
        if (gerror)
            g_error_free(gerror);
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return true;
    }
    int error = 0;
    if (request == EVIOCGEFFECTS) {
        int effects = 0;
        m_forceFeedback.count(file, &effects);
        umockdev_ioctl_data_update(data, 0, reinterpret_cast<guint8 *>(&effects), sizeof effects);
    } else {
        ff_effect effect;
        std::memcpy(&effect, data->data, sizeof effect);
        error = m_forceFeedback.upload(file, &effect);
        // The kernel gives back the id it assigned, and nothing else.
        if (!error)
            umockdev_ioctl_data_update(data, offsetof(ff_effect, id), reinterpret_cast<guint8 *>(&effect.id),
                                       sizeof effect.id);
    }
    g_object_unref(data);
    umockdev_ioctl_client_complete(client, error ? -1 : 0, error);
    return true;
}

int EmulatedEvdevNode::onWrite(UMockdevIoctlBase *, UMockdevIoctlClient *client, void *self)
{
    static_cast<EmulatedEvdevNode *>(self)->write(client);
    return TRUE;
}

void EmulatedEvdevNode::write(UMockdevIoctlClient *client)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_unplugged) {
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return;
        }
    }
    // Whether the file may be written is the kernel's to say: the write is
    // tried on the program's own descriptor (on the node's terminal), which
    // refuses it when opened for reading only, and what it wrote is taken
    // back out of the terminal.
    int refused = 0;
    GError *gerror = nullptr;
    if (umockdev_ioctl_client_execute(client, &refused, &gerror) >= 0)
        refused = 0;
    else if (gerror)
        g_error_free(gerror);
    char drain[256];
    pollfd master{m_master, POLLIN, 0};
    while (::poll(&master, 1, 0) > 0 && (master.revents & POLLIN) && ::read(m_master, drain, sizeof drain) > 0) {
    }
    UMockdevIoctlData *data = umockdev_ioctl_client_get_arg(client);
    std::size_t written = 0;
    const int error = m_forceFeedback.write(fileOf(client), data->data, static_cast<std::size_t>(data->data_len),
                                            refused, &written);
    if (!error && !m_device.forceFeedback().empty()) {
        // The kernel passes each force-feedback event written on to every
        // reader too (the code an effect's id, or FF_GAIN, FF_AUTOCENTER),
        // whether or not anything played it: it waits with the device's
        // next report and goes out in it.
        std::lock_guard lock(m_mutex);
        for (std::size_t at = 0; at + sizeof(input_event) <= written; at += sizeof(input_event)) {
            input_event e;
            std::memcpy(&e, data->data + at, sizeof e);
            if (e.type == EV_FF && e.code <= FF_MAX && e.value >= 0)
                m_echoes.push_back({e.type, e.code, e.value});
        }
    }
    umockdev_ioctl_client_complete(client, error ? -1 : static_cast<long>(written), error);
}

bool EmulatedEvdevNode::setAbsIoctl(UMockdevIoctlClient *client, unsigned long request)
{
    if (_IOC_TYPE(request) != 'E' || _IOC_DIR(request) != _IOC_WRITE
        || (_IOC_NR(request) & ~ABS_MAX) != _IOC_NR(EVIOCSABS(0)))
        return false;
    const unsigned code = _IOC_NR(request) & ABS_MAX;
    const std::size_t size = _IOC_SIZE(request);
    // As the kernel, only what the request holds is taken: older programs
    // send the struct without its last field, the resolution, which then
    // reads as 0, unknown.
    input_absinfo values{};
    int error = 0;
    if (const std::size_t taken = std::min(size, sizeof values); taken > 0) {
        GError *gerror = nullptr;
        UMockdevIoctlData *data =
            umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, taken, &gerror);
        if (data) {
            std::memcpy(&values, data->data, taken);
            g_object_unref(data);
        } else {
            if (gerror)
                g_error_free(gerror);
            error = EFAULT;
        }
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_unplugged) {
            readerOf(client).failed = true;
            m_changed.notify_all();
            error = ENODEV;
        } else if (!error && (m_abs.empty() || code == ABS_MT_SLOT)) {
            // A device without axes has nowhere to keep one, and the number
            // of touch slots is fixed when the device is made.
            error = EINVAL;
        } else if (!error) {
            // The kernel keeps a range for every code once a device has
            // axes; this node answers EVIOCGABS for its own axes only, so
            // one it lacks is taken and stays unseen.
            if (const auto axis = m_abs.find(code); axis != m_abs.end())
                axis->second = values;
        }
        m_absRequests.push_back({code, size, values, error});
    }
    umockdev_ioctl_client_complete(client, error ? -1 : 0, error);
    return true;
}

std::vector<EmulatedEvdevNode::AbsRequest> EmulatedEvdevNode::absRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_absRequests;
}

std::string EmulatedEvdevNode::absRequestsText() const
{
    std::string text;
    for (const AbsRequest &r : absRequests()) {
        text += eventCodeName(EV_ABS, r.code) + " size " + std::to_string(r.size) + " min "
                + std::to_string(r.values.minimum) + " max " + std::to_string(r.values.maximum) + " res "
                + std::to_string(r.values.resolution) + " fuzz " + std::to_string(r.values.fuzz) + " flat "
                + std::to_string(r.values.flat) + ' ' + (r.error ? std::strerror(r.error) : "ok") + '\n';
    }
    return text;
}

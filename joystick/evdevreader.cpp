#include "evdevreader.h"

#include <libevdev/libevdev.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <system_error>
#include <unistd.h>

namespace {

// What one read and one take are expected to hold at most while a fast
// device streams and the window takes its events 25 times a second; more
// grows the vectors once, on the reading side.
constexpr std::size_t UsualBatch = 512;

} // namespace

EvdevReader::Clock::duration EvdevReader::pauseAfter(Clock::duration previous, Clock::duration since,
                                                     std::size_t events)
{
    const Clock::duration shortest = std::chrono::milliseconds(1);
    const Clock::duration longest = std::chrono::milliseconds(PauseMs);
    Clock::duration pause = longest;
    if (events > 0 && since > Clock::duration::zero())
        pause = since * static_cast<Clock::rep>(BatchEvents) / static_cast<Clock::rep>(events);
    // Shorter at once, longer only step by step: one read that found little
    // (a device held up, about to send a burst) does not leave the node
    // unread for long.
    return std::clamp(std::min(pause, 2 * previous), shortest, longest);
}

void EvdevReader::State::apply(const input_event &event)
{
    if (event.type == EV_ABS && event.code < ABS_CNT)
        abs[event.code] = event.value;
    else if (event.type == EV_KEY && event.code < KEY_CNT)
        keys[event.code] = event.value != 0;
}

EvdevReader::EvdevReader(libevdev *dev, int fd)
    : m_dev(dev)
    , m_fd(fd)
    , m_ready(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    , m_wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    for (unsigned code = 0; code < ABS_CNT; ++code)
        m_head.abs[code] = libevdev_get_event_value(dev, EV_ABS, code);
    for (unsigned code = 0; code < KEY_CNT; ++code)
        m_head.keys[code] = libevdev_get_event_value(dev, EV_KEY, code) != 0;
    m_published = m_head;
    m_read.reserve(UsualBatch);
    m_queue.reserve(UsualBatch);
    // Without its descriptors, or without a thread (out of resources), the
    // node is read only in take(), as it was before there was a thread.
    if (m_ready < 0 || m_wake < 0)
        return;
    try {
        m_thread = std::thread(&EvdevReader::run, this);
    } catch (const std::system_error &) {
    }
}

EvdevReader::~EvdevReader()
{
    stop();
    for (int fd : {m_ready, m_wake})
        if (fd >= 0)
            ::close(fd);
}

void EvdevReader::stop()
{
    {
        const std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_room.notify_all();
    if (m_wake >= 0) {
        const std::uint64_t one = 1;
        (void)!::write(m_wake, &one, sizeof one);
    }
    if (m_thread.joinable())
        m_thread.join();
}

int EvdevReader::refreshAxes(std::vector<std::pair<unsigned, input_absinfo>> *axes)
{
    // libevdev belongs to whoever holds the reading lock. This waits for a
    // read under way, which a non-blocking node ends soon, and reads no
    // events itself, so nothing is handed over and the queue's lock is not
    // needed. Meanwhile take() and the thread pass over the node.
    const std::lock_guard reading(m_reading);
    axes->clear();
    int rc = 0;
    for (unsigned code = 0; code <= ABS_MAX; ++code) {
        const input_absinfo *held = libevdev_get_abs_info(m_dev, code);
        if (!held)
            continue;
        input_absinfo now{};
        if (rc == 0 && ::ioctl(m_fd, EVIOCGABS(code), &now) < 0)
            rc = -errno;
        if (rc == 0) {
            now.value = held->value;
            libevdev_set_abs_info(m_dev, code, &now);
        }
        axes->emplace_back(code, *libevdev_get_abs_info(m_dev, code));
    }
    return rc;
}

int EvdevReader::take(std::vector<Event> *events, State *state, bool keep)
{
    events->clear();
    // Read here too, unless the thread is reading: then what it reads comes
    // with the next take.
    std::unique_lock reading(m_reading, std::try_to_lock);
    const int readRc = reading ? readPending(SIZE_MAX) : 0;
    int rc;
    {
        const std::lock_guard lock(m_lock);
        if (reading) {
            publish(readRc);
            m_lastRead = Clock::now();
        }
        rc = m_error;
        // An error is told once; a device that is gone stays gone.
        if (m_error != -ENODEV)
            m_error = 0;
        events->swap(m_queue);
        *state = m_published;
        m_keep = keep;
        if (m_signalled) {
            std::uint64_t count;
            (void)!::read(m_ready, &count, sizeof count);
            m_signalled = false;
        }
    }
    m_room.notify_all();
    return rc;
}

int EvdevReader::readPending(std::size_t limit)
{
    m_read.clear();
    std::vector<Event> *into = &m_read;
    for (;;) {
        if (!m_syncing && into->size() >= limit)
            return 0;
        input_event ev;
        const int rc =
            libevdev_next_event(m_dev, m_syncing ? LIBEVDEV_READ_FLAG_SYNC : LIBEVDEV_READ_FLAG_NORMAL, &ev);
        if (rc == LIBEVDEV_READ_STATUS_SYNC) {
            // Events were dropped: the first answer is the SYN_DROPPED
            // itself, then libevdev replays the difference to the device's
            // real state.
            into->push_back({ev, m_syncing});
            m_head.apply(ev);
            m_syncing = true;
        } else if (rc == LIBEVDEV_READ_STATUS_SUCCESS) {
            into->push_back({ev, false});
            m_head.apply(ev);
        } else if (rc == -EAGAIN && m_syncing) {
            // The resynchronisation is done; on with the normal queue.
            m_syncing = false;
        } else {
            return rc == -EAGAIN ? 0 : rc;
        }
    }
}

void EvdevReader::publish(int rc)
{
    if (m_keep) {
        // Most often take() has just emptied the queue: then the two
        // vectors trade places, and nothing is copied.
        if (m_queue.empty())
            m_queue.swap(m_read);
        else
            m_queue.insert(m_queue.end(), m_read.begin(), m_read.end());
    }
    m_published = m_head;
    if (rc < 0)
        m_error = rc;
    signalReady();
}

int EvdevReader::readyFd()
{
    if (!m_thread.joinable())
        return m_fd;
    const std::lock_guard lock(m_lock);
    m_listened = true;
    // Events may wait already.
    signalReady();
    return m_ready;
}

void EvdevReader::signalReady()
{
    if (!m_listened || m_signalled || (m_queue.empty() && m_error == 0))
        return;
    const std::uint64_t one = 1;
    (void)!::write(m_ready, &one, sizeof one);
    m_signalled = true;
}

void EvdevReader::run()
{
    // After a read that brought events (or failed), the next waits; a
    // device that read nothing is at rest and is waited for.
    bool pause = false;
    for (;;) {
        std::size_t room;
        {
            std::unique_lock lock(m_lock);
            // A full queue waits for take(), and a device that is gone
            // for the end.
            m_room.wait(lock, [this] {
                return m_stop || (m_error != -ENODEV && (!m_keep || m_queue.size() < MaxQueued));
            });
            if (m_stop)
                return;
            room = m_keep ? MaxQueued - m_queue.size() : SIZE_MAX;
        }
        // Since when the events about to be read have gathered.
        Clock::time_point gathered;
        if (pause) {
            // Until the pause has passed since the node was last read, by
            // this thread or by take(): while someone takes often enough,
            // the thread need not read at all.
            for (;;) {
                Clock::duration left;
                {
                    const std::lock_guard lock(m_lock);
                    gathered = m_lastRead;
                    left = m_lastRead + m_pause - Clock::now();
                }
                if (left <= Clock::duration::zero())
                    break;
                const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
                pollfd wake{m_wake, POLLIN, 0};
                if (::poll(&wake, 1, static_cast<int>(ms)) > 0)
                    return;
            }
        } else {
            pollfd fds[] = {{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if (fds[1].revents)
                return;
            // What wakes a device at rest may be the start of a burst (reports
            // held up on the way, arriving together): its rate is not known
            // yet, and the next read comes soon.
            gathered = Clock::now();
            m_pause = Clock::duration::zero();
        }
        std::unique_lock reading(m_reading, std::try_to_lock);
        if (!reading) {
            // take() reads it right now: that counts as a read, however
            // long it takes.
            const std::lock_guard lock(m_lock);
            m_lastRead = Clock::now();
            pause = true;
            continue;
        }
        const int rc = readPending(room);
        const std::size_t read = m_read.size();
        // A node in error (not gone) is not read again at once either.
        pause = read > 0 || rc < 0;
        const std::lock_guard lock(m_lock);
        publish(rc);
        const Clock::time_point now = Clock::now();
        m_pause = pauseAfter(m_pause, now - gathered, read);
        m_lastRead = now;
    }
}

#include "evdevreader.h"

#include <libevdev/libevdev.h>

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <system_error>
#include <unistd.h>

EvdevReader::EvdevReader(libevdev *dev, int fd)
    : m_dev(dev)
    , m_fd(fd)
    , m_ready(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    , m_wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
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
    for (int fd : {m_ready, m_wake})
        if (fd >= 0)
            ::close(fd);
}

int EvdevReader::refreshAxes(std::vector<std::pair<unsigned, input_absinfo>> *axes)
{
    const std::lock_guard lock(m_lock);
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

int EvdevReader::take(std::vector<Event> *events)
{
    const std::lock_guard lock(m_lock);
    int rc = m_error;
    if (rc == 0) {
        rc = readPending(SIZE_MAX);
        m_lastRead = Clock::now();
    }
    // An error is told once; a device that is gone stays gone.
    if (m_error != -ENODEV)
        m_error = rc == -ENODEV ? rc : 0;
    events->swap(m_queue);
    m_queue.clear();
    if (m_signalled) {
        std::uint64_t count;
        (void)!::read(m_ready, &count, sizeof count);
        m_signalled = false;
    }
    m_room.notify_all();
    return rc;
}

int EvdevReader::readPending(std::size_t limit)
{
    for (;;) {
        if (!m_syncing && m_queue.size() >= limit)
            return 0;
        input_event ev;
        const int rc =
            libevdev_next_event(m_dev, m_syncing ? LIBEVDEV_READ_FLAG_SYNC : LIBEVDEV_READ_FLAG_NORMAL, &ev);
        if (rc == LIBEVDEV_READ_STATUS_SYNC) {
            // Events were dropped: the first answer is the SYN_DROPPED
            // itself, then libevdev replays the difference to the device's
            // real state.
            m_queue.push_back({ev, m_syncing});
            m_syncing = true;
        } else if (rc == LIBEVDEV_READ_STATUS_SUCCESS) {
            m_queue.push_back({ev, false});
        } else if (rc == -EAGAIN && m_syncing) {
            // The resynchronisation is done; on with the normal queue.
            m_syncing = false;
        } else {
            return rc == -EAGAIN ? 0 : rc;
        }
    }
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
        {
            std::unique_lock lock(m_lock);
            // A full queue waits for take(), and a device that is gone
            // for the end.
            m_room.wait(lock, [this] { return m_stop || (m_queue.size() < MaxQueued && m_error != -ENODEV); });
            if (m_stop)
                return;
        }
        if (pause) {
            // Until PauseMs after the node was last read, by this thread or
            // by take(): while someone takes often enough, the thread need
            // not read at all.
            for (;;) {
                Clock::duration left;
                {
                    const std::lock_guard lock(m_lock);
                    left = m_lastRead + std::chrono::milliseconds(PauseMs) - Clock::now();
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
        }
        const std::lock_guard lock(m_lock);
        const std::size_t before = m_queue.size();
        const int rc = readPending(MaxQueued);
        m_lastRead = Clock::now();
        if (rc < 0)
            m_error = rc;
        // A node in error (not gone) is not read again at once either.
        pause = m_queue.size() > before || rc < 0;
        signalReady();
    }
}

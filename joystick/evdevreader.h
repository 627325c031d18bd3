#pragma once

#include <linux/input.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

struct libevdev;

// Reads an evdev node on a thread of its own, so that the kernel's queue
// (a few dozen reports of a fast device) does not overflow while the
// window's thread is busy: a long repaint, an X server that answers late.
// Events wait here until take(), which also reads whatever the node still
// holds, so that it returns every event sent so far, in order.
//
// libevdev is used only under the lock, by one thread at a time; it keeps
// the device's state, and resynchronises it after the kernel has dropped
// events (its synthetic events go into the queue like the others).
class EvdevReader
{
public:
    struct Event {
        input_event event;
        bool synthetic; // made up by libevdev's resynchronisation
    };

    // Starts reading fd, the descriptor dev was set up with.
    EvdevReader(libevdev *dev, int fd);
    // Stops the thread and waits for it; dev and fd stay open.
    ~EvdevReader();
    EvdevReader(const EvdevReader &) = delete;
    EvdevReader &operator=(const EvdevReader &) = delete;

    // Moves every event read so far into *events (replacing what it held).
    // Returns 0, or the negative errno that reading met (-ENODEV once the
    // device is gone, and from then on).
    int take(std::vector<Event> *events);

    // Readable while events (or an error) wait to be taken: the thread's
    // signal, or without a thread the node itself.
    int readyFd() const { return m_thread.joinable() ? m_ready : m_fd; }

    // Events the thread queues before it leaves the rest to the kernel,
    // which drops them and says so (SYN_DROPPED) when nobody takes them: a
    // device nobody looks at costs no more than this. About six seconds of
    // a device sending 1000 reports a second.
    static constexpr std::size_t MaxQueued = 16384;
    // After reading, the thread lets reports gather this long; the
    // kernel's queue holds several times as much.
    static constexpr int PauseMs = 10;

private:
    void run();
    // Reads pending events into the queue, at most up to limit outside a
    // resynchronisation. Returns 0 or a negative errno. Under the lock.
    int readPending(std::size_t limit);
    void signalReady();

    libevdev *const m_dev;
    const int m_fd;
    int m_ready = -1; // eventfd: events wait
    int m_wake = -1;  // eventfd: the thread is to stop

    std::mutex m_lock;
    std::condition_variable m_room; // the queue has room again, or stop
    std::vector<Event> m_queue;
    int m_error = 0;
    bool m_syncing = false;
    bool m_signalled = false;
    bool m_stop = false;

    std::thread m_thread;
};

#pragma once

#include <linux/input.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

struct libevdev;

// Reads an evdev node on a thread of its own, so that the kernel's queue
// (a few dozen reports of a fast device) does not overflow while the
// window's thread is busy: a long repaint, an X server that answers late.
// Events wait here until take(), which also reads whatever the node still
// holds, so that it returns every event sent so far, in order. The thread
// reads a streaming node only when nobody else has for a while: a device
// whose events are taken often costs the thread next to nothing.
//
// libevdev is used only under the lock, by one thread at a time; it keeps
// the device's state, and resynchronises it after the kernel has dropped
// events (its synthetic events go into the queue like the others).
class EvdevReader
{
public:
    using Clock = std::chrono::steady_clock;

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

    // Takes into libevdev the axis values (range, fuzz, flat, resolution)
    // the node holds now, keeping the positions libevdev has from the
    // events: after new values were set on the device, as libevdev reads
    // them only on opening. Fills *axes with every axis's values as taken.
    // Returns 0 or the negative errno of the first axis the node did not
    // answer for, whose values stay as they were.
    int refreshAxes(std::vector<std::pair<unsigned, input_absinfo>> *axes);

    // Readable while events (or an error) wait to be taken: the thread's
    // signal, or without a thread the node itself. The thread signals only
    // once someone has asked for it: the main window's tick alone never
    // does, and costs no signal.
    int readyFd();

    // Events the thread queues before it leaves the rest to the kernel,
    // which drops them and says so (SYN_DROPPED) when nobody takes them: a
    // device nobody looks at costs no more than this. About six seconds of
    // a device sending 1000 reports a second.
    static constexpr std::size_t MaxQueued = 16384;
    // A streaming node is read by the thread only when nobody has read it
    // for this long: reports gather in the kernel's queue meanwhile, which
    // holds some 40 ms of a stick sending 1000 reports a second (the
    // kernel sizes it by the device's axes), so half of it is left for a
    // thread that wakes late on a busy machine. While the main window's
    // tick takes the events every 40 ms, the thread reads about once
    // between two ticks instead of four times.
    static constexpr int PauseMs = 20;

private:
    void run();
    // Reads pending events into the queue, at most up to limit outside a
    // resynchronisation. Returns 0 or a negative errno. Under the lock.
    int readPending(std::size_t limit);
    void signalReady();

    libevdev *const m_dev;
    const int m_fd;
    int m_ready = -1; // eventfd: events wait (once m_listened)
    int m_wake = -1;  // eventfd: the thread is to stop

    std::mutex m_lock;
    std::condition_variable m_room; // the queue has room again, or stop
    std::vector<Event> m_queue;
    int m_error = 0;
    bool m_syncing = false;
    bool m_signalled = false;
    bool m_listened = false; // readyFd() has been asked for
    bool m_stop = false;
    Clock::time_point m_lastRead; // by the thread or take()

    std::thread m_thread;
};

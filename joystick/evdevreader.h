#pragma once

#include <linux/input.h>

#include <array>
#include <bitset>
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
//
// Events wait here until take(), which also reads whatever the node still
// holds, unless the thread is reading it right then: each reads the node
// only when the other is not, and neither waits for the other's read. A
// read can take long (a thread preempted in it on a busy machine, an
// emulated node that answers late), and the other thread goes on
// meanwhile. The lock that both take guards only the hand-over: what was read
// joins the queue, and take() swaps the queue for the caller's empty one,
// so that nobody copies, allocates or makes a system call under it but
// for the ready signal's eventfd. The thread reads a streaming node only
// when nobody has for a while: a device whose events are taken often
// costs the thread next to nothing.
//
// Events are kept for take() from the start, and then only while someone
// watches (keep): the events of a device taken without a watcher only
// bring its state up to date.
//
// libevdev is used by one thread at a time, whichever reads; it keeps the
// device's state, and resynchronises it after the kernel has dropped
// events (its synthetic events go into the queue like the others).
class EvdevReader
{
public:
    using Clock = std::chrono::steady_clock;

    struct Event {
        input_event event;
        bool synthetic; // made up by libevdev's resynchronisation
    };

    // The controls' values as of the last event read.
    struct State {
        std::array<int, ABS_CNT> abs{};
        std::bitset<KEY_CNT> keys;
        void apply(const input_event &event);
    };

    // Starts reading fd, the descriptor dev was set up with, from the
    // state dev holds now.
    EvdevReader(libevdev *dev, int fd);
    // Stops the thread and waits for it; dev and fd stay open.
    ~EvdevReader();
    // Stops the thread and waits for it, its read under way included:
    // from then on take() reads the node itself, all that it holds.
    void stop();
    EvdevReader(const EvdevReader &) = delete;
    EvdevReader &operator=(const EvdevReader &) = delete;

    // Moves the events kept since the last take into *events (replacing
    // what it held; a vector kept from one take to the next is swapped,
    // not reallocated) and the state as of the last event read into
    // *state. From then on the events read are kept for the next take
    // when keep is true, or only make the state. Returns 0, or the negative
    // errno that reading met (-ENODEV once the device is gone, and from
    // then on).
    int take(std::vector<Event> *events, State *state, bool keep);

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

    // Events the thread keeps before it leaves the rest to the kernel,
    // which drops them and says so (SYN_DROPPED) when nobody takes them: a
    // device nobody looks at costs no more than this. About six seconds
    // of a device sending 1000 reports a second.
    static constexpr std::size_t MaxQueued = 16384;
    // A streaming node is read by the thread only when nobody has read it
    // for a while: reports gather in the kernel's queue meanwhile, so that
    // one wake-up reads many. The while is set after each read from the
    // rate that read found, so that the next brings some BatchEvents
    // events: a quarter of the smallest queue the kernel gives a device
    // with an axis (eight times the events it expects in a report, at
    // least 64, rounded up to a power of two: 128), which leaves the rest
    // for a burst (reports held up on the way arriving together) and for
    // a thread that wakes late on a busy machine. About 11 ms for a stick
    // sending 1000 reports a second, and never more than PauseMs: a slow
    // device is still read while its first events are fresh.
    static constexpr std::size_t BatchEvents = 32;
    static constexpr int PauseMs = 20;
    // The pause after a read that brought events, gathered over since
    // (from the read before, by this thread or take(), or from the moment
    // a device at rest woke the thread), when the pause before it was
    // previous (zero after such a wake-up): from 1 ms up to PauseMs.
    static Clock::duration pauseAfter(Clock::duration previous, Clock::duration since, std::size_t events);

private:
    void run();
    // Reads pending events into m_read, at most limit of them outside a
    // resynchronisation. Returns 0 or a negative errno. Under m_reading.
    int readPending(std::size_t limit);
    // Hands what readPending() brought over to take(). Under m_reading and
    // the lock.
    void publish(int rc);
    void signalReady();

    libevdev *const m_dev;
    const int m_fd;
    int m_ready = -1; // eventfd: events wait (once m_listened)
    int m_wake = -1;  // eventfd: the thread is to stop

    // Held by whoever reads the node, with libevdev's resynchronisation
    // under way, the events last read and the state as of them.
    std::mutex m_reading;
    bool m_syncing = false;
    std::vector<Event> m_read;
    State m_head;

    std::mutex m_lock;
    std::condition_variable m_room; // the queue has room again, or stop
    std::vector<Event> m_queue;
    State m_published; // m_head as of the events in m_queue
    int m_error = 0;
    bool m_keep = true;
    bool m_signalled = false;
    bool m_listened = false; // readyFd() has been asked for
    bool m_stop = false;
    Clock::time_point m_lastRead; // by the thread or take()
    Clock::duration m_pause{};    // the thread's, after its last read

    std::thread m_thread;
};

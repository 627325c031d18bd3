#pragma once

#include "emulatedforcefeedback.h"
#include "eventscript.h"
#include "fixturedevice.h"
#include "opendescriptors.h"

#include <linux/input.h>

#include <ctime>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;

// One evdev node in a umockdev testbed that behaves the way the kernel's
// evdev does, where umockdev's own replay does not: every reader has its
// own queue of the kernel's size, reads hand out whole events and only
// complete reports, a reader that falls behind (or changes its clock)
// loses its queue and gets SYN_DROPPED, an axis's fuzz (as the node holds
// it now, calibrated or not) filters its values before anyone reads them,
// and the ioctls answer from the device's present state, so that
// libevdev's resynchronisation after a drop sees the truth.
//
// Force feedback is the kernel's too (EmulatedForceFeedback): effects
// uploaded, played through writes and removed, each belonging to the open
// file that uploaded it and removed when that file closes; everything a
// program asks of it is recorded, with how each file was opened. What a
// program writes reaches every reader, in the device's next report, as the
// kernel passes it on.
//
// umockdev passes the program's reads, writes and ioctls on this node to us. The
// node's pseudo-terminal carries no events, only a wake-up byte while a
// complete report waits, so that poll() on the node behaves.
class EmulatedEvdevNode
{
public:
    // How an unplug reaches the program.
    enum class UnplugOrder {
        // The node fails and udev's "remove" goes out at once.
        AtOnce,
        // As on real hardware: the node fails first (reads and ioctls fail
        // with ENODEV, poll() wakes), and udev's "remove" follows once every
        // reader has met the failure or let go of the node, as udev's comes
        // only after its rules have run.
        HangUpFirst,
        // udev's "remove" first, while the node still reads; the node fails
        // once every reader has let go of it.
        UdevFirst,
    };

    // Adds the device as /dev/input/event<number>, with its udev properties
    // unless withUdev is false.
    EmulatedEvdevNode(UMockdevTestbed *testbed, const FixtureDevice &device, int number, bool withUdev = true);
    ~EmulatedEvdevNode();
    EmulatedEvdevNode(const EmulatedEvdevNode &) = delete;
    EmulatedEvdevNode &operator=(const EmulatedEvdevNode &) = delete;

    bool ok() const { return m_ok; }
    const std::string &error() const { return m_error; }
    const std::string &devnode() const { return m_devnode; }

    // Sends one report now: the device's state changes and every reader
    // gets the events and a SYN_REPORT (or, for a lost report, SYN_DROPPED).
    void send(const EventScript::Report &report);
    // Plays script in a thread of its own, each report at its time counted
    // from when a reader first opens the node, at absolute deadlines so that
    // lateness does not add up. As the kernel stamps an event when the
    // device sends it, however late it is read, each report carries the time
    // it was due, so a player held up by a busy machine still gives the
    // script's intervals.
    void play(EventScript script);
    // Paced, play() waits while a reader's queue has no room for the next
    // report, instead of overflowing it: for tests of what a program makes
    // of a known stream on a machine too busy to read it in time. Its clock
    // then starts once a reader has set its events' clock or read, so that
    // no report waits when the clock changes. Off by default, as in the
    // kernel.
    void setPaced(bool paced);
    // Sends next(0), next(1), ... at rate reports a second in a thread of its
    // own, from when a reader first opens the node until the node is
    // unplugged or destroyed.
    void stream(int rate, std::function<EventScript::Report(long)> next);
    // Waits until the script has been played (or the node is unplugged).
    bool waitPlayed(std::chrono::milliseconds timeout);
    // Waits until some reader has the node open.
    bool waitOpened(std::chrono::milliseconds timeout);
    // Unplugs the device; reads then fail with ENODEV, as from the kernel.
    // Stops any play() first.
    void unplug(UnplugOrder order = UnplugOrder::AtOnce);
    // Has the next play() unplug the device at `at` on its clock (from when
    // a reader first opens the node), after every report due before then,
    // however late the player runs; the reports due later are never sent.
    void unplugAt(std::chrono::milliseconds at, UnplugOrder order);

    // Sends report the next time a reader sets its clock, just before the
    // clock changes: as a device that reports while a program opens it.
    void sendAtNextClockSet(EventScript::Report report);

    // The next count reads fail with error (EIO, say), as a device in
    // trouble makes them fail without going away.
    void failReads(int error, int count = 1);

    // Reports readers lost because their queue was full.
    unsigned long overflows() const { return m_overflows; }

    // The device's force feedback: what programs asked of it, and when.
    const EmulatedForceFeedback &forceFeedback() const { return m_forceFeedback; }

    // One EVIOCSABS a program sent: the axis, the size of its request, the
    // values as the node took them (resolution zeroed for a short request)
    // and 0 or the error it was refused with.
    struct AbsRequest {
        unsigned code;
        std::size_t size;
        input_absinfo values;
        int error;
    };
    // Every EVIOCSABS so far, in order: a program that only reads sends none.
    std::vector<AbsRequest> absRequests() const;
    // Those, one a line: "ABS_X size 24 min 0 max 1000 res 0 fuzz 4 flat 8 ok".
    std::string absRequestsText() const;

private:
    struct Reader {
        std::deque<input_event> queue;
        std::size_t complete = 0; // events up to the last SYN_REPORT
        bool failed = false;      // has met ENODEV
        // The clock its events are stamped with (EVIOCSCLOCKID), as the
        // kernel keeps one for each open file; changing it drops what
        // waits.
        clockid_t clock = CLOCK_REALTIME;
        long long clockShift = 0; // microseconds from the real-time clock to clock
    };

    static int onIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, void *self);
    static int onRead(UMockdevIoctlBase *, UMockdevIoctlClient *client, void *self);
    static void onConnected(UMockdevIoctlBase *, UMockdevIoctlClient *client, void *self);
    void ioctl(UMockdevIoctlClient *client);
    void setClock(UMockdevIoctlClient *client);
    void read(UMockdevIoctlClient *client);
    Reader &readerOf(UMockdevIoctlClient *client);
    void deliver(const EventScript::Report &report, const timeval &when);
    void push(Reader &reader, input_event event);
    bool roomFor(const EventScript::Report &report) const;
    void wake();
    // Takes the wake-up back when no reader has a complete report waiting.
    void quietUnlessWaiting();
    void stopPlaying();
    // The steps of an unplug, in the order asked for; once only.
    void leave(UnplugOrder order);
    void hangUp();
    void announceRemoval();
    // Waits until done(reader, connected) holds for every reader, or a
    // reader keeps the node for UnplugGrace (one that never reads it).
    void waitForReaders(const std::function<bool(const Reader &, bool)> &done);

    UMockdevTestbed *m_testbed;
    UMockdevIoctlBase *m_handler = nullptr;
    FixtureDevice m_device;
    int m_number;
    std::string m_devnode, m_syspath;
    bool m_ok = false;
    std::string m_error;
    int m_master = -1; // the pseudo-terminal's master: where wake-ups go
    int m_probe = -1;  // its slave, to take the wake-up back

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<UMockdevIoctlClient *, Reader> m_readers;
    std::size_t m_queueSize;
    unsigned char m_keys[KEY_MAX / 8 + 1] = {};
    std::map<unsigned, input_absinfo> m_abs;
    std::vector<AbsRequest> m_absRequests;
    std::vector<EventScript::Event> m_echoes; // EV_FF written, for the next report
    bool m_opened = false;
    bool m_ready = false; // a reader has set its clock or read
    bool m_unplugged = false; // the node fails
    bool m_leaving = false;   // an unplug has begun
    std::optional<std::chrono::milliseconds> m_unplugAt;
    UnplugOrder m_unplugOrder = UnplugOrder::AtOnce;
    bool m_awake = false; // a wake-up byte is in the terminal
    std::optional<EventScript::Report> m_atClockSet;
    int m_readError = 0;
    int m_failingReads = 0;
    std::atomic<unsigned long> m_overflows = 0;

    std::thread m_player;
    bool m_stop = false;
    bool m_played = false;
    bool m_paced = false;

    // Force feedback, and the open files it needs to tell apart.
    static int onWrite(UMockdevIoctlBase *, UMockdevIoctlClient *client, void *self);
    static void onFileOpened(UMockdevIoctlBase *, UMockdevIoctlClient *client, void *self);
    bool forceFeedbackIoctl(UMockdevIoctlClient *client, unsigned long request);
    // EVIOCSABS: a new range for every reader of the node.
    bool setAbsIoctl(UMockdevIoctlClient *client, unsigned long request);
    void write(UMockdevIoctlClient *client);
    void fileOpened(UMockdevIoctlClient *client);
    void watchFiles();
    int fileOf(UMockdevIoctlClient *client);

    // The open files by number, 0 once closed. umockdev tells of opens but
    // not of closes, so a thread watches for them while the node lives.
    // Stopping it comes first, before anything it uses goes.
    struct OpenFiles {
        ~OpenFiles();
        std::mutex mutex;
        std::condition_variable stop;
        bool stopping = false;
        std::map<UMockdevIoctlClient *, int> numbers;
        std::unique_ptr<OpenDescriptors> descriptors; // made at the first open
        std::thread watch;
    };
    EmulatedForceFeedback m_forceFeedback{m_device};
    OpenFiles m_files;
};

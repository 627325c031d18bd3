#pragma once

#include "devicedescription.h"
#include "inputvalues.h"

#include <linux/input.h>

#include <array>
#include <bitset>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class EventObserver;
class EvdevReader;
struct libevdev;

// One open evdev node. A reader thread keeps its events from being dropped
// (EvdevReader); drain() hands every event read so far to the observer and
// to the state the mapping reads, so that the state is always that of the
// events handed out. The node is opened read-only, non-blocking and
// close-on-exec, and never grabbed.
class EvdevDevice final : public InputValues
{
public:
    ~EvdevDevice() override;
    EvdevDevice(const EvdevDevice &) = delete;
    EvdevDevice &operator=(const EvdevDevice &) = delete;

    // Opens path into *device. Returns 0 or a negative errno (-EACCES when
    // the user may not read the node, -ENOENT when it has gone).
    static int open(const std::string &path, std::unique_ptr<EvdevDevice> *device);
    // Takes over a device built in memory (libevdev_new() and its setters):
    // described and read like an opened node, but with no node behind it,
    // so drain() fails with -EBADF. The fuzz targets drive the mapping
    // through this without a kernel.
    static std::unique_ptr<EvdevDevice> adopt(libevdev *dev);

    const std::string &path() const { return m_path; }
    const DeviceDescription &description() const { return m_description; }

    // Reads every pending event. Returns 0 when the queue is empty, or a
    // negative errno (-ENODEV once the device has been unplugged).
    int drain();

    // Hands every event drain() reads to observer (nullptr: to nobody).
    void setObserver(EventObserver *observer) { m_observer = observer; }
    EventObserver *observer() const { return m_observer; }

    // Readable while events wait for drain(); -1 for a device built in
    // memory.
    int readyFd() const;

    int absValue(unsigned code) const override;
    bool keyDown(unsigned code) const override;

private:
    // Whether ev, read while the clock may still be the old one, is on the
    // monotonic clock and goes to the observer; what was queued before the
    // clock was set is the past, though the state takes it in.
    bool onTheClock(const input_event &ev);

    // Owns the file descriptor; declared before m_dev so that libevdev is
    // freed while its descriptor is still open.
    class UniqueFd
    {
    public:
        explicit UniqueFd(int fd) : m_fd(fd) {}
        ~UniqueFd();
        UniqueFd(const UniqueFd &) = delete;
        UniqueFd &operator=(const UniqueFd &) = delete;
        int get() const { return m_fd; }

    private:
        int m_fd;
    };
    struct Free { void operator()(libevdev *dev) const; };

    EvdevDevice(std::string path, int fd);
    void describe();

    std::string m_path;
    UniqueFd m_fd;
    std::unique_ptr<libevdev, Free> m_dev;
    // Declared after m_dev: the thread stops before libevdev is freed.
    std::unique_ptr<EvdevReader> m_reader;
    DeviceDescription m_description;
    EventObserver *m_observer = nullptr;
    // The controls' state as of the events drained.
    std::array<int, ABS_CNT> m_absValues{};
    std::bitset<KEY_CNT> m_keysDown;
    // When the node's clock was set, in microseconds on that clock, until
    // the first report stamped on it: what was queued before is the past,
    // never a clock step or a loss.
    std::optional<long long> m_clockSet;
};

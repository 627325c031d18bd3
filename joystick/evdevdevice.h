#pragma once

#include "devicedescription.h"
#include "evdevreader.h"
#include "inputvalues.h"

#include <linux/input.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class EventObserver;
struct libevdev;

// One open evdev node. A reader thread keeps its events from being dropped
// (EvdevReader); drain() hands every event read so far to the observer and
// brings the state the mapping reads up to them, so that the state is
// always that of the events handed out. Taken while nobody observes, the
// events only bring the state up to date. The node is opened read-only,
// non-blocking and close-on-exec, and never grabbed.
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

    // Hands over every event the reader has read so far. Returns 0, or a
    // negative errno (-ENODEV once the device has been unplugged).
    int drain();
    // drain(), once the reader thread has stopped and with everything the
    // node still holds: for a device that is let go.
    int drainLast();

    // Takes in the axis values the node holds now, after new ones were set
    // on the device: description() tells them from then on. Returns 0 or a
    // negative errno (-EBADF for a device built in memory).
    int refreshAxes();

    // Hands every event read from now on to observer (nullptr: to nobody),
    // beginning at once with those that wait.
    void setObserver(EventObserver *observer);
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
    // drain(), keeping what is read from now on for the next drain when
    // keep is true.
    int drain(bool keep);

    std::string m_path;
    UniqueFd m_fd;
    std::unique_ptr<libevdev, Free> m_dev;
    // Declared after m_dev: the thread stops before libevdev is freed.
    std::unique_ptr<EvdevReader> m_reader;
    DeviceDescription m_description;
    EventObserver *m_observer = nullptr;
    // The controls' state as of the events drained.
    EvdevReader::State m_state;
    // Swapped with the reader's queue at each drain, so that neither
    // allocates afresh.
    std::vector<EvdevReader::Event> m_taken;
    // An error that setObserver()'s drain met, told by the next drain().
    int m_untold = 0;
    // When the node's clock was set, in microseconds on that clock, until
    // the first report stamped on it: what was queued before is the past,
    // never a clock step or a loss.
    std::optional<long long> m_clockSet;
};

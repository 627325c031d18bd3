#pragma once

#include "devicedescription.h"
#include "inputvalues.h"

#include <memory>
#include <string>
#include <utility>

class EventObserver;
struct libevdev;

// One open evdev node. libevdev keeps the device's state, including the
// resynchronisation after the kernel has dropped events; drain() feeds it
// every pending event without blocking. The node is opened read-only,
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

    // Reads every pending event. Returns 0 when the queue is empty, or a
    // negative errno (-ENODEV once the device has been unplugged).
    int drain();

    // Hands every event drain() reads to observer (nullptr: to nobody).
    void setObserver(EventObserver *observer) { m_observer = observer; }
    EventObserver *observer() const { return m_observer; }

    // The node's descriptor, to learn when it has events to read.
    int fd() const { return m_fd.get(); }

    int absValue(unsigned code) const override;
    bool keyDown(unsigned code) const override;

private:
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

    EvdevDevice(std::string path, int fd) : m_path(std::move(path)), m_fd(fd) {}
    void describe();

    std::string m_path;
    UniqueFd m_fd;
    std::unique_ptr<libevdev, Free> m_dev;
    DeviceDescription m_description;
    EventObserver *m_observer = nullptr;
};

#include "evdevdevice.h"

#include "eventobserver.h"

#include <libevdev/libevdev.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

EvdevDevice::UniqueFd::~UniqueFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

namespace {

long long micros(const timeval &t)
{
    return t.tv_sec * 1000000LL + t.tv_usec;
}

long long monotonicMicros()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

} // namespace

void EvdevDevice::Free::operator()(libevdev *dev) const
{
    libevdev_free(dev);
}

EvdevDevice::EvdevDevice(std::string path, int fd) : m_path(std::move(path)), m_fd(fd) {}

EvdevDevice::~EvdevDevice()
{
    m_reader.reset();
    if (m_observer)
        m_observer->deviceClosing();
}

int EvdevDevice::open(const std::string &path, std::unique_ptr<EvdevDevice> *device)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<EvdevDevice> opened(new EvdevDevice(path, fd));
    libevdev *dev = nullptr;
    if (const int rc = libevdev_new_from_fd(fd, &dev); rc < 0)
        return rc;
    opened->m_dev.reset(dev);
    // The kernel stamps events with the wall clock unless asked otherwise,
    // and the wall clock jumps (NTP, a manual change). A kernel too old to
    // switch keeps it, and the statistics cope with its jumps.
    if (libevdev_set_clock_id(dev, CLOCK_MONOTONIC) == 0)
        opened->m_clockSet = monotonicMicros();
    opened->describe();
    for (const DeviceDescription::Axis &axis : opened->m_description.axes)
        opened->m_state.abs[axis.code] = libevdev_get_event_value(dev, EV_ABS, axis.code);
    for (unsigned code : opened->m_description.keys)
        opened->m_state.keys[code] = libevdev_get_event_value(dev, EV_KEY, code) != 0;
    opened->m_reader = std::make_unique<EvdevReader>(dev, fd);
    *device = std::move(opened);
    return 0;
}

std::unique_ptr<EvdevDevice> EvdevDevice::adopt(libevdev *dev)
{
    std::unique_ptr<EvdevDevice> adopted(new EvdevDevice(std::string(), -1));
    adopted->m_dev.reset(dev);
    adopted->describe();
    return adopted;
}

void EvdevDevice::describe()
{
    libevdev *dev = m_dev.get();
    DeviceDescription &d = m_description;
    // phys and uniq are often missing (virtual and Bluetooth devices).
    auto text = [](const char *s) { return std::string(s ? s : ""); };
    d.name = text(libevdev_get_name(dev));
    d.phys = text(libevdev_get_phys(dev));
    d.uniq = text(libevdev_get_uniq(dev));
    d.id.bustype = static_cast<std::uint16_t>(libevdev_get_id_bustype(dev));
    d.id.vendor = static_cast<std::uint16_t>(libevdev_get_id_vendor(dev));
    d.id.product = static_cast<std::uint16_t>(libevdev_get_id_product(dev));
    d.id.version = static_cast<std::uint16_t>(libevdev_get_id_version(dev));
    for (unsigned code = 0; code <= ABS_MAX; ++code) {
        if (const input_absinfo *abs = libevdev_get_abs_info(dev, code))
            d.axes.push_back({code, abs->minimum, abs->maximum, abs->fuzz, abs->flat, abs->resolution});
    }
    for (unsigned code = 0; code <= KEY_MAX; ++code)
        if (libevdev_has_event_code(dev, EV_KEY, code))
            d.keys.push_back(code);
    for (unsigned prop = 0; prop <= INPUT_PROP_MAX; ++prop)
        if (libevdev_has_property(dev, prop))
            d.properties.push_back(prop);
    for (unsigned code = 0; code <= FF_MAX; ++code)
        if (libevdev_has_event_code(dev, EV_FF, code))
            d.forceFeedback.push_back(code);
    // The kernel tells how many effects fit on a descriptor opened for
    // reading only; nothing is written to ask. A device built in memory has
    // no node to ask, and a node that does not answer holds none we know of.
    int effects = 0;
    if (!d.forceFeedback.empty() && m_fd.get() >= 0 && ::ioctl(m_fd.get(), EVIOCGEFFECTS, &effects) == 0)
        d.forceFeedbackEffects = effects;
}

int EvdevDevice::drain()
{
    const int rc = drain(m_observer != nullptr);
    const int untold = m_untold;
    m_untold = 0;
    return rc < 0 ? rc : untold;
}

int EvdevDevice::drain(bool keep)
{
    if (!m_reader)
        return -EBADF;
    EvdevReader::State state;
    const int rc = m_reader->take(&m_taken, &state, keep);
    for (const EvdevReader::Event &e : m_taken) {
        // As of each event for the observer; libevdev has let through only
        // codes the device declares.
        m_state.apply(e.event);
        if (m_clockSet && !onTheClock(e.event))
            continue;
        if (m_observer)
            m_observer->deviceEvent(e.event, e.synthetic);
    }
    // Events read while nobody observed were not kept: the state still
    // came with them.
    m_state = state;
    m_taken.clear();
    return rc;
}

int EvdevDevice::refreshAxes()
{
    if (!m_reader)
        return -EBADF;
    std::vector<std::pair<unsigned, input_absinfo>> axes;
    const int rc = m_reader->refreshAxes(&axes);
    m_description.axes.clear();
    for (const auto &[code, abs] : axes)
        m_description.axes.push_back({code, abs.minimum, abs.maximum, abs.fuzz, abs.flat, abs.resolution});
    return rc;
}

int EvdevDevice::drainLast()
{
    if (m_reader)
        m_reader->stop();
    return drain();
}

void EvdevDevice::setObserver(EventObserver *observer)
{
    m_observer = observer;
    if (const int rc = drain(observer != nullptr); rc < 0 && m_untold == 0)
        m_untold = rc;
}

bool EvdevDevice::onTheClock(const input_event &ev)
{
    const long long stamp = micros({ev.input_event_sec, ev.input_event_usec});
    // The drop of what waited when the clock was set, stamped then: the
    // made-up events after it still bring the state up to date.
    if (ev.type == EV_SYN && ev.code == SYN_DROPPED && stamp <= *m_clockSet) {
        m_clockSet.reset();
        return false;
    }
    // Stamped later than the monotonic clock reads now: on the wall clock,
    // by a kernel that kept what waited.
    if (stamp > monotonicMicros())
        return false;
    if (ev.type == EV_SYN && ev.code == SYN_REPORT)
        m_clockSet.reset();
    return true;
}

int EvdevDevice::readyFd() const
{
    return m_reader ? m_reader->readyFd() : -1;
}

// A device built in memory has no reader: its state is libevdev's, set by
// whoever built it.
int EvdevDevice::absValue(unsigned code) const
{
    if (!m_reader)
        return libevdev_get_event_value(m_dev.get(), EV_ABS, code);
    return code < ABS_CNT ? m_state.abs[code] : 0;
}

bool EvdevDevice::keyDown(unsigned code) const
{
    if (!m_reader)
        return libevdev_get_event_value(m_dev.get(), EV_KEY, code) != 0;
    return code < KEY_CNT && m_state.keys[code];
}

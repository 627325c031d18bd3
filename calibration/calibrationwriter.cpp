/*
 * Writes axis values to an event node and reads them back. Each call builds a Node, which opens
 * the descriptor, compares the device's identity and collects the outcome; its other methods may
 * be used only after ok(), since a failed opening leaves no libevdev device. apply() writes the
 * axes that differ and undoes its work on a refusal, and revert() is apply() with the first-seen
 * values.
 */
#include "calibrationwriter.h"

#include <libevdev/libevdev.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// The axis's position, also part of input_absinfo, is left out: it moves with the stick and is no
// calibration value.
bool sameValues(const DeviceDescription::Axis &a, const input_absinfo &b)
{
    return a.minimum == b.minimum && a.maximum == b.maximum && a.fuzz == b.fuzz && a.flat == b.flat
           && a.resolution == b.resolution;
}

// Errors that mean the device or its node is no longer there, told apart from a refusal by a
// device still present.
bool gone(int error)
{
    return error == ENODEV || error == ENOENT || error == ENXIO;
}

} // namespace

// The node opened for one write, if it still holds the device first seen.
class CalibrationWriter::Node
{
public:
    // Failure is left in m_outcome for the caller to find through ok(); the destructor still
    // closes whatever was opened.
    Node(const std::string &devnode, const DeviceDescription &device)
    {
        m_outcome.devnode = devnode;
        m_fd = ::open(devnode.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0) {
            fail(errno);
            return;
        }
        libevdev *dev = nullptr;
        if (const int rc = libevdev_new_from_fd(m_fd, &dev); rc < 0) {
            // libevdev returns a negative errno, while fail() takes a positive one.
            fail(-rc);
            return;
        }
        m_dev.reset(dev);
        // Another device plugged in since may have been given the node.
        const DeviceDescription::Id id = device.id;
        const char *name = libevdev_get_name(dev);
        // Bus type, vendor, product and name must all match; one difference counts as the first
        // device having left.
        if (libevdev_get_id_bustype(dev) != id.bustype || libevdev_get_id_vendor(dev) != id.vendor
            || libevdev_get_id_product(dev) != id.product || device.name != (name ? name : ""))
            m_outcome.result = CalibrationOutcome::Result::Left;
    }
    ~Node()
    {
        m_dev.reset(); // before the descriptor it reads through closes
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;

    bool ok() const { return m_outcome.ok(); }
    CalibrationOutcome &outcome() { return m_outcome; }

    // The axis's values as the kernel gave them on opening, or nullptr.
    const input_absinfo *present(unsigned code) const { return libevdev_get_abs_info(m_dev.get(), code); }

    // Sets axis's values, keeping its present position; false, with the
    // outcome said, when the node refuses.
    bool set(const DeviceDescription::Axis &axis)
    {
        const input_absinfo *now = present(axis.code);
        // An axis the node lacks is reported as EINVAL without asking the kernel.
        if (!now)
            return refuse(axis.code, EINVAL);
        input_absinfo values = *now;
        values.minimum = axis.minimum;
        values.maximum = axis.maximum;
        values.fuzz = axis.fuzz;
        values.flat = axis.flat;
        values.resolution = axis.resolution;
        if (const int rc = libevdev_kernel_set_abs_info(m_dev.get(), axis.code, &values); rc < 0)
            return refuse(axis.code, -rc);
        return true;
    }

private:
    void fail(int error)
    {
        m_outcome.result = gone(error) ? CalibrationOutcome::Result::Left : CalibrationOutcome::Result::Refused;
        m_outcome.error = error;
    }
    bool refuse(unsigned code, int error)
    {
        // The error decides the result here too, so a device unplugged in mid-write is reported as
        // left, not as refusing the values.
        fail(error);
        m_outcome.onAxis = true;
        m_outcome.code = code;
        return false;
    }

    int m_fd = -1;
    std::unique_ptr<libevdev, decltype(&libevdev_free)> m_dev{nullptr, &libevdev_free};
    CalibrationOutcome m_outcome;
};

CalibrationWriter::CalibrationWriter(std::string devnode, DeviceDescription firstSeen)
    : m_devnode(std::move(devnode)), m_firstSeen(std::move(firstSeen))
{
}

CalibrationOutcome CalibrationWriter::apply(const std::vector<DeviceDescription::Axis> &axes) const
{
    Node node(m_devnode, m_firstSeen);
    if (!node.ok())
        return node.outcome();
    std::vector<DeviceDescription::Axis> before;
    for (const DeviceDescription::Axis &axis : axes) {
        const input_absinfo *now = node.present(axis.code);
        // An axis that already has its values is neither written nor listed in changed, which is
        // how a Done outcome can come with an empty list.
        if (now && sameValues(axis, *now))
            continue;
        // Copied before set(), because now points at libevdev's own record, which a successful
        // write updates.
        if (now)
            before.push_back({axis.code, now->minimum, now->maximum, now->fuzz, now->flat, now->resolution});
        if (!node.set(axis)) {
            // Undo what this call changed; a node that refuses one axis
            // still takes back the values it had.
            CalibrationOutcome refused = node.outcome();
            // The refused axis was never changed, so its entry goes. If the third of three
            // differing axes is refused, the first two are written back. The outcome was copied
            // beforehand because a failing set() in the undo would overwrite it.
            if (now)
                before.pop_back();
            for (const DeviceDescription::Axis &old : before)
                node.set(old);
            return refused;
        }
        node.outcome().changed.push_back(axis.code);
    }
    return node.outcome();
}

CalibrationOutcome CalibrationWriter::revert() const
{
    // apply() compares first, so only axes that differ from the first-seen values are written.
    return apply(m_firstSeen.axes);
}

CalibrationOutcome CalibrationWriter::present(std::vector<DeviceDescription::Axis> *axes) const
{
    Node node(m_devnode, m_firstSeen);
    // Cleared before the check, so a failed call leaves an empty list and no stale values.
    axes->clear();
    if (!node.ok())
        return node.outcome();
    // An axis the node doesn't report is left out, so the list can be shorter than the first-seen
    // one.
    for (const DeviceDescription::Axis &axis : m_firstSeen.axes)
        if (const input_absinfo *now = node.present(axis.code))
            axes->push_back({axis.code, now->minimum, now->maximum, now->fuzz, now->flat, now->resolution});
    return node.outcome();
}

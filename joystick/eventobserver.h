#pragma once

struct input_event;

// Receives every event read from a device, in order, with the kernel's
// timestamp.
class EventObserver
{
public:
    virtual ~EventObserver() = default;

    // event was read from the node (a SYN_DROPPED included), or, when
    // synthetic, made up by libevdev to bring its state up to date after
    // the kernel dropped events.
    virtual void deviceEvent(const input_event &event, bool synthetic) = 0;
    // The device is being closed (unplugged, or the driver let it go): no
    // more events, and its descriptor is about to close.
    virtual void deviceClosing() {}
};

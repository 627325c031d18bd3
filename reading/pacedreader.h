#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class QSocketNotifier;

// Reads a device as its events come, for whoever wants them soon but not
// one by one: as soon as its descriptor turns readable, then every PauseMs
// for as long as events keep coming, so that the reports of a fast device
// gather during each pause and are read together (25 wake-ups a second
// for a device sending 1000 reports, not 1000). Once a pause has brought
// no events it waits on the descriptor again: a device at rest wakes
// nobody. Events that someone else read meanwhile (the main window's
// tick) count as coming, so the rhythm holds rather than waking for the
// next event only to pause again. Without a descriptor the device is read
// after every pause.
//
// What a read is, and what follows a failed one, is the owner's: read()
// reads the device, events() tells how many events the owner has taken in
// so far, by whoever's reads.
class PacedReader : public QObject
{
    Q_OBJECT

public:
    static constexpr int PauseMs = 40;

    PacedReader(std::function<void()> read, std::function<std::uint64_t()> events, QObject *parent = nullptr);
    ~PacedReader() override;

    // Starts reading on fd's rhythm (-1: on the pause's alone).
    void start(int fd);
    // Reads no more. Safe from within read(), and with the descriptor's
    // signal on the way.
    void stop();
    bool running() const { return m_running; }
    // The descriptor closes next (its device has gone): no more waiting on
    // it. A pause under way still ends in a read, which tells the owner.
    void descriptorClosing();
    // Waits on the descriptor (true) or pauses (false) now.
    bool waitingOnDescriptor() const;

private:
    void readAwake();
    void readAfterPause();

    std::function<void()> m_read;
    std::function<std::uint64_t()> m_events;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_pause;
    bool m_running = false;
    std::uint64_t m_eventsAtPause = 0; // events taken in when the pause began
};

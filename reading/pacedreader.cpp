/*
 * Alternates between a socket notifier while the device is quiet and a single-shot timer while
 * events come. readAwake moves from the first to the second; readAfterPause compares the event
 * count with m_eventsAtPause to choose between another pause and the notifier. The owner's read
 * may call stop, so both look at m_running after it.
 */
#include "pacedreader.h"

#include <QSocketNotifier>

PacedReader::PacedReader(std::function<void()> read, std::function<std::uint64_t()> events, QObject *parent)
    : QObject(parent), m_read(std::move(read)), m_events(std::move(events))
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(PauseMs);
    connect(&m_pause, &QTimer::timeout, this, &PacedReader::readAfterPause);
}

PacedReader::~PacedReader() = default;

void PacedReader::start(int fd)
{
    stop();
    m_running = true;
    m_eventsAtPause = m_events();
    if (fd < 0) {
        m_pause.start();
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &PacedReader::readAwake);
}

void PacedReader::stop()
{
    m_running = false;
    m_pause.stop();
    descriptorClosing();
}

void PacedReader::descriptorClosing()
{
    if (m_notifier) {
        // Not while its signal may be on the way (this may be within it),
        // and with this reader at the latest, should no event loop run again.
        m_notifier->setEnabled(false);
        QSocketNotifier *notifier = m_notifier.release();
        notifier->setParent(this);
        notifier->deleteLater();
    }
}

bool PacedReader::waitingOnDescriptor() const
{
    return m_running && m_notifier && m_notifier->isEnabled();
}

void PacedReader::readAwake()
{
    // Unread data would keep the notifier signalling, so it is off during the pause. The timer
    // starts before the read so that a stop within the read cancels it too.
    m_notifier->setEnabled(false);
    m_pause.start();
    m_read();
    if (m_running)
        m_eventsAtPause = m_events();
}

void PacedReader::readAfterPause()
{
    m_read();
    if (!m_running)
        return;
    const std::uint64_t events = m_events();
    // With 10 events at the pause's start and 14 now, another pause follows; with still 14 at its
    // end, the notifier takes over.
    if (events != m_eventsAtPause || !m_notifier) {
        m_eventsAtPause = events;
        m_pause.start();
        return;
    }
    m_notifier->setEnabled(true);
}

// The rhythm of a PacedReader against a pipe that stands for a device's
// readable descriptor: a byte written is an event waiting; the owner's
// read drains the pipe and counts what it took, and the main window's
// tick is played by taking the bytes without the reader.
#include "pacedreader.h"

#include <QList>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace {

struct FakeDevice {
    int ends[2] = {-1, -1};
    std::uint64_t events = 0; // taken in so far, by anyone
    int reads = 0;            // by the reader
    FakeDevice() { QVERIFY(::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0); }
    ~FakeDevice()
    {
        for (int fd : ends)
            if (fd >= 0)
                ::close(fd);
    }
    void send(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            const char byte = 1;
            QCOMPARE(::write(ends[1], &byte, 1), ssize_t(1));
        }
    }
    // Takes every waiting event: what a read does, whoever reads.
    void take()
    {
        char bytes[64];
        for (ssize_t n; (n = ::read(ends[0], bytes, sizeof bytes)) > 0;)
            events += std::uint64_t(n);
    }
    bool readable() const
    {
        pollfd p{ends[0], POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    }
};

} // namespace

class TestPacedReader : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_taken.clear();
        m_duringPause = {};
        m_stopAt = 0;
        m_stopWhenClosed = m_closed = false;
        m_device = std::make_unique<FakeDevice>();
        m_reader = std::make_unique<PacedReader>([this] { read(); }, [this] { return m_device->events; });
    }
    void cleanup()
    {
        m_reader.reset();
        m_device.reset();
    }

    void readsWhenEventsWaitAndRestsAfterAQuietPause()
    {
        m_reader->start(m_device->ends[0]);
        QVERIFY(m_reader->waitingOnDescriptor());
        // Two more arrive while the first read's pause runs: read at its
        // end, then another pause, which is quiet.
        m_duringPause = [this](int read) {
            if (read == 1)
                m_device->send(2);
        };
        m_device->send(3);
        QTRY_VERIFY(m_device->reads > 0 && m_reader->waitingOnDescriptor());
        QCOMPARE(m_taken, QList<int>({3, 2, 0}));

        // At rest, the next event wakes it again.
        m_taken.clear();
        m_device->send();
        QTRY_VERIFY(m_taken.size() > 0 && m_reader->waitingOnDescriptor());
        QCOMPARE(m_taken, QList<int>({1, 0}));
        QCOMPARE(m_device->events, std::uint64_t(6));
    }

    void keepsItsRhythmWhileAnotherReaderTakesTheEvents()
    {
        // The tick takes the events of the first three pauses: the reader
        // finds none itself, yet the device still streams, so it pauses
        // again rather than waking at the next event.
        m_duringPause = [this](int read) {
            if (read <= 3) {
                m_device->send(4);
                m_device->take();
            }
        };
        m_reader->start(m_device->ends[0]);
        m_device->send();
        QTRY_VERIFY(m_device->reads > 0 && m_reader->waitingOnDescriptor());
        QCOMPARE(m_taken, QList<int>({1, 0, 0, 0, 0}));
        QCOMPARE(m_device->events, std::uint64_t(13));
    }

    void withoutDescriptorReadsAfterEveryPause()
    {
        m_reader->start(-1);
        QTRY_VERIFY(m_device->reads >= 3);
        QVERIFY(!m_reader->waitingOnDescriptor());
        QVERIFY(m_reader->running());
    }

    void stopsFromWithinItsRead_data()
    {
        QTest::addColumn<int>("stopAtRead");
        QTest::newRow("woken by the descriptor") << 1;
        QTest::newRow("after a pause") << 2;
    }

    void stopsFromWithinItsRead()
    {
        QFETCH(int, stopAtRead);
        m_stopAt = stopAtRead;
        m_reader->start(m_device->ends[0]);
        m_device->send();
        QTRY_VERIFY(!m_reader->running());
        QCOMPARE(m_device->reads, stopAtRead);
        // Stopped: events wait for nobody.
        m_device->send();
        QVERIFY(!m_reader->waitingOnDescriptor());
        QTRY_VERIFY(m_device->readable());
        QCOMPARE(m_device->reads, stopAtRead);
    }

    void closingDescriptorEndsInARead()
    {
        // The device goes while the reader pauses: its descriptor closes,
        // and the pause still ends in the read that tells the owner.
        m_stopWhenClosed = true;
        m_reader->start(m_device->ends[0]);
        m_device->send();
        QTRY_COMPARE(m_device->reads, 1);
        m_reader->descriptorClosing();
        ::close(m_device->ends[0]);
        m_device->ends[0] = -1;
        m_closed = true;
        QTRY_VERIFY(!m_reader->running());
        QCOMPARE(m_device->reads, 2);
    }

private:
    void read()
    {
        const int read = ++m_device->reads;
        const std::uint64_t before = m_device->events;
        if (!m_closed)
            m_device->take();
        m_taken.append(int(m_device->events - before));
        if (read == m_stopAt || (m_stopWhenClosed && m_closed))
            m_reader->stop();
        // What happens next happens while the reader pauses (and never
        // after the test, whose reader goes with it).
        if (m_duringPause)
            QTimer::singleShot(0, m_reader.get(), [this, read] { m_duringPause(read); });
    }

    std::unique_ptr<FakeDevice> m_device;
    std::unique_ptr<PacedReader> m_reader;
    QList<int> m_taken; // what each of the reader's reads took
    std::function<void(int read)> m_duringPause;
    int m_stopAt = 0;
    bool m_stopWhenClosed = false;
    bool m_closed = false;
};

QTEST_GUILESS_MAIN(TestPacedReader)
#include "tst_pacedreader.moc"

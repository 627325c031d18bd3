#pragma once

#include "eventobserver.h"
#include "evemuwriter.h"
#include "frameassembler.h"
#include "recordingfile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

class InputValues;
struct DeviceDescription;

// Writes a device's events into a recording file as they are read, in the
// evemu format with the kernel's timestamps, timed from the first event.
// Events gather in memory while a read hands them over and go to the file
// at flush(), in whole lines: the reader flushes after each read, so the
// file always ends with a whole line, and stopping at any moment leaves a
// file that reads back. A flush that fails (the disk is full) leaves the
// file as the last one that did, and the counts say what that holds.
// Events the description does not declare (such as MSC_SCAN, which the
// device layer does not describe) are left out, as the writer does.
class EventRecorder final : public EventObserver
{
public:
    // Of the events in the file.
    struct Counts {
        std::uint64_t events = 0;
        std::uint64_t reports = 0; // reports (SYN_REPORT), made-up ones included
        std::uint64_t dropped = 0; // losses (SYN_DROPPED): the kernel's queue overflowed
        // From the first event to the last, on the events' clock.
        std::int64_t spanUs = 0;
    };

    // file is open; begin() empties it and writes the header.
    EventRecorder(RecordingFile &file, const std::string &kernel = EvemuWriter::runningKernel());

    // The header and the description, with each axis's value now. 0 or a
    // negative errno.
    int begin(const DeviceDescription &description, const InputValues &now);
    // Writes what has gathered. 0, or the first write error, which stays.
    int flush();

    void deviceEvent(const input_event &event, bool synthetic) override;
    void deviceClosing() override;
    // Called as the device is being closed, before its descriptor closes.
    void setClosingHandler(std::function<void()> handler) { m_onClosing = std::move(handler); }

    // What the file holds, as of the last flush.
    const Counts &counts() const { return m_written; }
    // The device is being closed (it left, or its driver let it go).
    bool closed() const { return m_closed; }
    int error() const { return m_error; }

private:
    RecordingFile &m_file;
    std::ostringstream m_pending;
    EvemuWriter m_writer;
    // Only counts the frames: no axis or button is set up.
    FrameAssembler m_frames;
    Counts m_gathered; // the file's and those waiting to be written
    Counts m_written;
    std::optional<std::int64_t> m_first;
    bool m_closed = false;
    std::function<void()> m_onClosing;
    int m_error = 0;
};

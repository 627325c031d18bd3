#pragma once

#include "fixturedevice.h"
#include "opendescriptors.h"

#include <linux/input.h>

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

// The force feedback of one emulated device, as the kernel's force-feedback
// core keeps it: the device holds as many effects as it declares, shared
// by everyone who opens its node; an effect belongs to the open file that
// uploaded it, which alone may change or remove it, and goes when that file
// closes, however the program ends. An update of an effect that plays
// replaces it at once and starts it again from its new delay, as the
// kernel's software-timed (memless) devices do. Every request is
// recorded, so that a test can see what a program asked of the device and
// when.
//
// Open files are numbered 1, 2, ... in the order they were opened.
// Thread-safe.
class EmulatedForceFeedback
{
public:
    // One request, or what the node did on its own (a removal on close).
    struct Request {
        enum class Kind {
            Open,       // access says how
            Close,
            Count,      // EVIOCGEFFECTS
            Upload,     // EVIOCSFF: effect as asked, effectId as assigned
            Remove,     // EVIOCRMFF, or onClose
            Play,       // a write of EV_FF <effectId> <value > 0>: value is the count
            Stop,       // a write of EV_FF <effectId> 0
            Gain,       // a write of EV_FF FF_GAIN <value>
            Autocenter, // a write of EV_FF FF_AUTOCENTER <value>
            Write,      // any other event written: event holds it
        };
        Kind kind = Kind::Open;
        std::chrono::steady_clock::time_point time;
        int file = 0;
        OpenDescriptors::Access access = OpenDescriptors::Access::Unknown;
        ff_effect effect{};
        int effectId = -1;
        int value = 0;
        input_event event{};
        // The errno the request was answered with; 0 when it was carried out.
        int error = 0;
        // A write the kernel takes without a word but does nothing with (an
        // effect that is not there, a gain out of range, a code the device
        // does not declare).
        bool ignored = false;
        bool onClose = false; // a removal done by closing the file

        // One line: seconds since start, the file, what was asked and how
        // it was answered, e.g.
        //   0.412 file 2 upload FF_RUMBLE strong 32767 weak 16383 direction 0x0000 length 500 delay 0 -> effect 0
        std::string text(std::chrono::steady_clock::time_point start) const;
    };

    explicit EmulatedForceFeedback(const FixtureDevice &device);

    // A file opened, as access; returns its number.
    int open(OpenDescriptors::Access access);
    // The file closed: its effects are stopped and removed.
    void close(int file);

    // The requests, answered as the kernel answers them: 0 or an errno.
    int count(int file, int *effects);
    int upload(int file, ff_effect *effect);
    int remove(int file, int effectId);
    // A write of bytes holding events, which the file's descriptor refused
    // with errno refused (EBADF: opened for reading only), or took (0). As
    // in the kernel, only whole events count (*written says how many bytes
    // they take), and fewer bytes than one event are refused. Returns 0 or
    // an errno for the write as a whole.
    int write(int file, const void *data, std::size_t bytes, int refused, std::size_t *written);

    // The effects uploaded and not removed, and those playing now (an effect
    // plays from its play request until its stop or its removal, or for its
    // replay length after a delay, times its count).
    int uploaded() const;
    bool playing(int effectId) const;
    // The effects playing now, as last uploaded or updated (each with its
    // id), in id order: what the device adds together.
    std::vector<ff_effect> effectsPlaying() const;

    // An effect as the log tells it, e.g. "FF_CONSTANT level 8191
    // direction 0x4000 length 500 delay 0".
    static std::string effectText(const ff_effect &effect);

    std::vector<Request> log() const;
    // The whole log, one line per request, times counted from when this
    // emulation started.
    std::string logText() const;

private:
    struct Slot {
        int owner = 0; // the file, 0 when the slot is free
        ff_effect effect{};
        bool playing = false;
        std::chrono::steady_clock::time_point until; // for a timed effect
        bool timed = false;
        int count = 0; // the plays asked for, each a delay and a replay length
    };
    struct File {
        bool open = true;
    };

    bool declared(unsigned code) const;
    int check(const ff_effect &effect) const;
    void record(Request request);
    static void stopPlaying(Slot &slot);
    static void startPlaying(Slot &slot, int count, std::chrono::steady_clock::time_point now);
    bool playingNow(const Slot &slot, std::chrono::steady_clock::time_point now) const;

    mutable std::mutex m_mutex;
    std::vector<unsigned> m_declared;
    std::vector<Slot> m_slots;
    std::vector<File> m_files; // file n at n - 1
    std::vector<Request> m_log;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

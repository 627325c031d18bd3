#pragma once

#include "recording.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Reads a recording in the evemu format, as evemu-record and evemu-describe
// write it (format 1.3; a description alone is a device without events, at
// rest) and as users share it. Everything in the file is untrusted: every
// number is checked, sizes are capped, and a bad file gets one message
// naming the file, the line and what was expected there.
//
// Lines, each ending with a newline (a carriage return before it is
// dropped, and a byte order mark before the first line; blank lines and
// leading blanks are skipped):
//   # ...                  a comment. A first line "# EVEMU 1.x" gives the
//                          version: any 1.x is read, other versions are
//                          refused. Before the events, the capability list
//                          evemu-record writes gives the axes' values at
//                          recording time: "# Event type 3 (EV_ABS)", then
//                          per axis "# Event code 0 (ABS_X)" and
//                          "# Value 512" (any blanks between the words;
//                          Min, Max, Fuzz, Flat and Resolution lines are
//                          read from the A: lines instead). Other comments
//                          are ignored.
//   N: NAME                the device's name: the rest of the line after
//                          one blank, kept as it is (it may hold '#').
//   I: BUS VENDOR PRODUCT VERSION        hex, up to 4 digits each.
//   P: BYTE...             property bits, hex bytes, several lines add up.
//   B: TYPE BYTE...        the type (hex), then its bitmask's bytes; several
//                          lines of one type add up, and a type is declared
//                          by its own lines setting a code. Bytes past the
//                          type's last code must be 0. B: 00 is EV_SYN's
//                          own mask: evemu writes "B: 00 0b 00 ..."
//                          (SYN_REPORT, SYN_CONFIG, SYN_DROPPED) whatever
//                          the device has, and other writers put the types
//                          there; neither declares anything.
//   A: CODE MIN MAX FUZZ FLAT [RESOLUTION]
//                          an axis: code in hex, the rest decimal (the
//                          resolution is missing in files before 1.2).
//   L: CODE VALUE, S: CODE VALUE         LED and switch states: checked,
//                          then ignored.
//   E: SECONDS.MICROS TYPE CODE VALUE    an event. SECONDS decimal (at most
//                          4294967295); MICROS 1 to 6 decimal digits, a
//                          count of microseconds whatever their number
//                          ("0.040000" and "0.40000" are both 40 ms, leading
//                          zeros are never octal); TYPE and CODE hex, 1 to 4
//                          digits; VALUE decimal, possibly zero-padded
//                          ("0001", "-001").
// Every line but N: may end with a comment after '#'; evemu-record ends
// each E: line with a tab and one ("\t# EV_KEY / BTN_TRIGGER 1").
//
// Required: N:, I: and at least one B: line before the first E: line, an
// A: line for exactly the axes the B: 03 lines set, events only of declared
// codes (Recording::declares: EV_SYN's SYN_REPORT to SYN_MAX always, and
// EV_FF's effect ids, which the kernel echoes back when one is played).
// Times may go backwards (a clock set back while recording): they are kept
// as they are.
//
// Every line ends with a newline, the last one too: a file cut inside a
// line ("B: 00 0", or an E: line cut inside its value) would otherwise
// read as a smaller device or another value, so a last line without its
// newline is refused with its number. A file cut between lines reads as
// the lines before the cut say.
class EvemuReader
{
public:
    struct Error {
        std::string file;
        int line = 0; // from 1; 0 when the file could not be read at all
        std::string message;
        // "FILE:LINE: MESSAGE", or "FILE: MESSAGE" without a line.
        std::string text() const;
    };

    static constexpr std::size_t MaxLineLength = 4096;
    // Kernel device names are a few dozen bytes (libevdev keeps at most 255).
    // The limit leaves room for the header comment that repeats the name, so
    // whatever is read can be written out and read back.
    static constexpr std::size_t MaxNameLength = 1024;
    // A ten-minute recording of a device sending 1000 reports a second, with
    // a few events per report, holds about three million.
    static constexpr std::size_t MaxEvents = 10'000'000;
    static constexpr std::uint64_t MaxFileSize = std::uint64_t(1) << 30;

    // Reads the file at path into *recording. Returns false and says why in
    // *error, naming the file as path.
    static bool readFile(const std::string &path, Recording *recording, Error *error);
    // Reads text, naming it file in messages.
    static bool readText(std::string_view text, const std::string &file, Recording *recording, Error *error);
};

/*
 * Turns evemu text into a Recording, stopping at the first thing it cannot accept with a message
 * and, where one applies, a line number. LineSplitter joins the incoming bytes into lines;
 * Parser::line() sends each to a handler by its letter, and the handlers gather the device's
 * description in members. The first E: line completes that description through describe(), and
 * events are then checked against it. finish() works out the starting values and hands the result
 * over last, so a failed read leaves the caller's Recording as it was. A Parser serves one
 * recording.
 */
#include "evemureader.h"

#include "eventcodename.h"

#include <libevdev/libevdev.h>
#include <linux/input.h>

#include <array>
#include <bitset>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The longest bitmask a B: type may have. The keys' needs 96 bytes; the
// rest is room for zero padding.
constexpr std::size_t MaxMaskBytes = 128;
// As with the masks, more than the kernel's properties need, which leaves room for zero padding.
constexpr std::size_t MaxPropertyBytes = 64;
// The largest unsigned 32-bit number. In microseconds it is about 4.3e15, well within the signed
// 64-bit time of an event.
constexpr std::uint64_t MaxSeconds = 4294967295u;

// digits is a least width: 3 gives "0x03" and 304 gives "0x130". Callers that want the bare digits
// cut off the first two characters.
std::string hex(unsigned value, int digits = 2)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*x", digits, value);
    return text;
}

// A piece of the file quoted in a message: printable ASCII as it is,
// anything else as \xNN, cut after 24 bytes, so that no byte of the file
// reaches the terminal raw.
std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < 24; ++i) {
        // A plain char may be signed; a byte such as 0x80 would then be widened to a negative int
        // and print as more than two digits.
        const auto c = static_cast<unsigned char>(text[i]);
        // Quotes and backslashes are escaped as well, so the end of the quoted piece and its
        // escapes stay unambiguous.
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    if (text.size() > 24)
        out += "...";
    return out + "\"";
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimLeft(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return text.substr(i);
}

// substr() stops at the end of text, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The blank-separated fields of text up to a '#'.
std::vector<std::string_view> fields(std::string_view text)
{
    if (const std::size_t hash = text.find('#'); hash != std::string_view::npos)
        text = text.substr(0, hash);
    // The fields are views into the caller's text and must not outlive the line they came from.
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !isBlank(text[i]))
            ++i;
        // Trailing blanks lead here with nothing left to take, which must not become an empty
        // field.
        if (i > start)
            out.push_back(text.substr(start, i - start));
    }
    return out;
}

// Hex digits only, 1 to maxDigits of them.
bool parseHex(std::string_view text, std::size_t maxDigits, unsigned *value)
{
    // The callers' limits of 2 or 4 digits also keep the value within 8 or 16 bits.
    if (text.empty() || text.size() > maxDigits)
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value, 16);
    // The whole field must be used up: "1g" stops at the g, and "0x1" at the x, since from_chars
    // takes no prefix.
    return ec == std::errc() && end == text.data() + text.size();
}

// Decimal digits with an optional '-', leading zeros allowed ("-001"),
// within a 32-bit int.
bool parseInt(std::string_view text, int *value)
{
    if (text.empty() || text.front() == '+')
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value, 10);
    // 2147483648 is out of range and reported in ec; "12x" is read as 12 but stops before the end.
    // Both are refused.
    return ec == std::errc() && end == text.data() + text.size();
}

bool parseDigits(std::string_view text, std::size_t maxDigits, std::uint64_t *value)
{
    if (text.empty() || text.size() > maxDigits)
        return false;
    // With digits alone let through, what is left to fail is overflow: 20 digits can exceed 64
    // bits, which from_chars reports.
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value, 10);
    return ec == std::errc() && end == text.data() + text.size();
}

// Takes the file's lines one by one and builds the recording.
class Parser
{
public:
    explicit Parser(const std::string &file) { m_error.file = file; }

    // One line without its newline.
    bool line(std::string_view text);
    // The file ends with a line that has no newline: cut inside it.
    bool cutLine();
    // To be called once, after the last line; it moves the recording out.
    bool finish(Recording *recording);
    // A failure outside the lines' contents (the file cannot be read).
    void fail(int line, std::string message)
    {
        m_error.line = line;
        m_error.message = std::move(message);
    }
    // Lines handed over so far, blank ones included. The line still being read is one more.
    int lineNumber() const { return m_lineNo; }
    const EvemuReader::Error &error() const { return m_error; }

private:
    // The line number is kept because describe() checks the axes later, and an error there should
    // point at the A: line and not at the first event.
    struct AxisLine {
        DeviceDescription::Axis axis;
        int line;
    };

    // Blames the current line, and returns false so that a handler can fail in a single return
    // statement.
    bool fail(std::string message)
    {
        fail(m_lineNo, std::move(message));
        return false;
    }
    bool comment(std::string_view body);
    bool name(std::string_view rest);
    bool id(std::string_view rest);
    bool properties(std::string_view rest);
    bool bits(std::string_view rest);
    bool axis(std::string_view rest);
    bool state(char kind, std::string_view rest);
    bool event(std::string_view rest);
    // The description is complete: checked and moved into m_recording.
    // atEvents: the first E: line ends it, rather than the end of the file.
    bool describe(bool atEvents);
    void startValues();

    EvemuReader::Error m_error;
    // Counted from 1 as lines arrive; 0 until the first.
    int m_lineNo = 0;
    // Set by the first line that is not blank, comments included. It decides whether a version
    // header may still come, and whether the file counts as empty.
    bool m_anyLine = false;
    bool m_inEvents = false;

    std::optional<std::string> m_name;
    std::optional<DeviceDescription::Id> m_id;
    std::bitset<MaxPropertyBytes * 8> m_properties;
    // Bytes taken so far over all P: lines: a further line goes on where the last one stopped.
    // m_maskBytes does the same for each event type.
    std::size_t m_propertyBytes = 0;
    std::array<std::bitset<MaxMaskBytes * 8>, EV_CNT> m_bits;
    std::array<std::size_t, EV_CNT> m_maskBytes{};
    bool m_anyMask = false;
    std::array<std::optional<AxisLine>, ABS_CNT> m_axisLines;

    // The capability list in the header comments.
    int m_commentType = -1;
    // The type and code last named by a comment, -1 for none; a value comment belongs to them.
    int m_commentCode = -1;
    std::array<std::optional<int>, ABS_CNT> m_headerValue;

    // The first value the events give each axis and key, from which startValues() infers the state
    // before the recording.
    std::array<std::optional<int>, ABS_CNT> m_firstAbs;
    std::vector<std::optional<int>> m_firstKey = std::vector<std::optional<int>>(KEY_CNT);
    Recording m_recording;
};

bool Parser::line(std::string_view text)
{
    // Counted before anything can fail, so that messages name this line.
    ++m_lineNo;
    // Editors on other systems start a text file with a byte order mark.
    if (m_lineNo == 1 && text.substr(0, 3) == "\xef\xbb\xbf")
        text.remove_prefix(3);
    // Lines may end in CR LF. The carriage return goes before the length is checked and does not
    // count towards it.
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    if (text.size() > EvemuReader::MaxLineLength)
        return fail("a line longer than " + std::to_string(EvemuReader::MaxLineLength)
                    + " bytes; this is not an evemu recording");
    // This has to come before the strchr() below, which would find a NUL at the end of its list of
    // letters.
    if (text.find('\0') != std::string_view::npos)
        return fail("a NUL byte; this is not a text file");
    text = trimLeft(text);
    // Blank lines leave m_anyLine alone, so the version header may follow them.
    if (text.empty())
        return true;

    bool ok = false;
    if (text.front() == '#') {
        ok = comment(text.substr(1));
    } else if (text.size() >= 2 && text[1] == ':' && std::strchr("NIPBALSE", text[0])) {
        const char kind = text[0];
        const std::string_view rest = text.substr(2);
        // Events have been checked against the finished description, so nothing may be added to it
        // once they have begun.
        if (kind != 'E' && m_inEvents) {
            ok = fail(std::string(1, kind) + ": line after the events; the device is described before its events");
        } else {
            switch (kind) {
            case 'N': ok = name(rest); break;
            case 'I': ok = id(rest); break;
            case 'P': ok = properties(rest); break;
            case 'B': ok = bits(rest); break;
            case 'A': ok = axis(rest); break;
            case 'E': ok = event(rest); break;
            // L: and S: are the letters left over from the list above.
            default: ok = state(kind, rest); break;
            }
        }
    } else {
        ok = fail("unknown line " + quoted(text)
                  + "; expected a comment (#) or an N:, I:, P:, B:, A:, L:, S: or E: line");
    }
    m_anyLine = true;
    return ok;
}

bool Parser::cutLine()
{
    // Whatever it holds may be the start of a longer line ("B: 00 0" of
    // "B: 00 0b", "E: ... 00" of "E: ... 0012"): reading it would make up
    // a device or a value that the file never held.
    ++m_lineNo;
    return fail("the file ends in the middle of this line, before its newline (cut short?)");
}

bool Parser::comment(std::string_view body)
{
    body = trimLeft(body);
    // The version is looked at only in the first line that is not blank, and a file without it is
    // accepted. "1.0" and "1.3" pass; "10.0" does not, as its second character is no dot.
    if (!m_anyLine && startsWith(body, "EVEMU ")) {
        const std::string_view version = trimLeft(body.substr(6));
        if (!startsWith(version, "1."))
            return fail("evemu format version " + quoted(version) + "; this program reads version 1 files");
        return true;
    }
    // Comments among the events, whatever they say, must not alter the header values.
    if (m_inEvents)
        return true;
    // "Event type 3 (EV_ABS)", "Event code 0 (ABS_X)", "Value 512": what
    // the comment says is used only when it reads as such.
    auto number = [](std::string_view text, int *value) {
        const std::vector<std::string_view> words = fields(text);
        return !words.empty() && parseInt(words.front(), value);
    };
    int value = 0;
    if (startsWith(body, "Event type ")) {
        // A type that cannot be read becomes -1, so the values below it are not credited to the
        // type before. The code is forgotten too, as it belonged to the old type.
        m_commentType = number(body.substr(11), &value) ? value : -1;
        m_commentCode = -1;
    } else if (startsWith(body, "Event code ")) {
        m_commentCode = number(body.substr(11), &value) ? value : -1;
    } else if (startsWith(body, "Value") && body.size() > 5 && isBlank(body[5])) {
        // After type 3 and code 0, "Value 512" sets axis 0 to 512. The blank required after the
        // word keeps out longer words that begin with it, and a repeated value replaces the
        // earlier one.
        if (m_commentType == EV_ABS && m_commentCode >= 0 && m_commentCode < ABS_CNT && number(body.substr(5), &value))
            m_headerValue[static_cast<std::size_t>(m_commentCode)] = value;
    } else if (startsWith(body, "Properties:") || startsWith(body, "Supported events:")) {
        // A new section ends the one before, so a stray value in it finds no axis.
        m_commentType = m_commentCode = -1;
    }
    return true;
}

// Takes the text as it is and not through fields(), so a '#' and inner or trailing blanks stay
// part of the name. One space after the colon is dropped; an empty name is accepted.
bool Parser::name(std::string_view rest)
{
    if (m_name)
        return fail("a second N: line; a recording holds one device");
    if (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (rest.size() > EvemuReader::MaxNameLength)
        return fail("a device name longer than " + std::to_string(EvemuReader::MaxNameLength) + " bytes");
    m_name = std::string(rest);
    return true;
}

bool Parser::id(std::string_view rest)
{
    if (m_id)
        return fail("a second I: line; a recording holds one device");
    const std::vector<std::string_view> f = fields(rest);
    unsigned v[4];
    if (f.size() != 4 || !parseHex(f[0], 4, &v[0]) || !parseHex(f[1], 4, &v[1]) || !parseHex(f[2], 4, &v[2])
        || !parseHex(f[3], 4, &v[3]))
        return fail("expected \"I: BUS VENDOR PRODUCT VERSION\", four hex numbers of up to 4 digits");
    // Four hex digits at most were let through, so these casts lose nothing.
    m_id = DeviceDescription::Id{static_cast<std::uint16_t>(v[0]), static_cast<std::uint16_t>(v[1]),
                                 static_cast<std::uint16_t>(v[2]), static_cast<std::uint16_t>(v[3])};
    return true;
}

bool Parser::properties(std::string_view rest)
{
    const std::vector<std::string_view> f = fields(rest);
    if (f.empty())
        return fail("expected \"P:\" and property bytes, 2 hex digits each");
    for (std::string_view field : f) {
        unsigned byte = 0;
        if (!parseHex(field, 2, &byte))
            return fail("expected a property byte of 2 hex digits, got " + quoted(field));
        // Checked for each byte before its bits are used, so the index below stays inside the
        // bitset.
        if (m_propertyBytes == MaxPropertyBytes)
            return fail("more than " + std::to_string(MaxPropertyBytes) + " property bytes");
        for (unsigned bit = 0; bit < 8; ++bit) {
            if (!(byte & (1u << bit)))
                continue;
            // Bit 0 is the lowest of its byte. The byte 02 in second place sets bit 1 of byte 1,
            // which is property 1 * 8 + 1 = 9. Bytes of zero beyond the last property pass, as
            // only set bits are checked.
            const std::size_t property = m_propertyBytes * 8 + bit;
            if (property > INPUT_PROP_MAX)
                return fail("property " + hex(static_cast<unsigned>(property)) + " is beyond the last one ("
                            + hex(INPUT_PROP_MAX) + ")");
            m_properties.set(property);
        }
        ++m_propertyBytes;
    }
    return true;
}

bool Parser::bits(std::string_view rest)
{
    const std::vector<std::string_view> f = fields(rest);
    unsigned type = 0;
    if (f.size() < 2 || !parseHex(f[0], 2, &type))
        return fail("expected \"B: TYPE BYTE...\", the event type and its bitmask's bytes in hex");
    if (type > EV_MAX)
        return fail("event type " + hex(type) + " is beyond the last one (" + hex(EV_MAX) + ")");
    // One B: line is enough for describe(), even when its mask is all zero.
    m_anyMask = true;
    const int last = Recording::lastCode(type);
    for (std::size_t i = 1; i < f.size(); ++i) {
        unsigned byte = 0;
        if (!parseHex(f[i], 2, &byte))
            return fail("expected a bitmask byte of 2 hex digits, got " + quoted(f[i]));
        // A reference, so the count carries over to the type's next B: line; a mask may be spread
        // over several.
        std::size_t &count = m_maskBytes[type];
        if (count == MaxMaskBytes)
            return fail("more than " + std::to_string(MaxMaskBytes) + " bitmask bytes for type " + hex(type));
        for (unsigned bit = 0; bit < 8; ++bit) {
            if (!(byte & (1u << bit)))
                continue;
            // Byte 38 of the key mask with the value 01 sets code 38 * 8 + 0 = 304, or 0x130.
            const std::size_t code = count * 8 + bit;
            // Compared as signed numbers: for a type without codes last is negative, and then each
            // set bit is refused.
            if (static_cast<int>(code) > last)
                return fail("B: " + hex(type).substr(2) + " sets code " + hex(static_cast<unsigned>(code))
                            + ", beyond the last code of " + eventTypeText(type)
                            + (last < 0 ? std::string(", which has none") : " (" + hex(static_cast<unsigned>(last)) + ")"));
            m_bits[type].set(code);
        }
        ++count;
    }
    return true;
}

bool Parser::axis(std::string_view rest)
{
    const std::vector<std::string_view> f = fields(rest);
    unsigned code = 0;
    // Zeroed because the resolution may be absent: "A: 00 0 255 0 15" gives minimum 0, maximum
    // 255, fuzz 0, flat 15 and resolution 0.
    int v[5] = {};
    bool ok = (f.size() == 5 || f.size() == 6) && parseHex(f[0], 4, &code);
    // At most 6 fields were accepted, so i - 1 stays within the five values; the first that is not
    // a number ends the loop.
    for (std::size_t i = 1; ok && i < f.size(); ++i)
        ok = parseInt(f[i], &v[i - 1]);
    if (!ok)
        return fail("expected \"A: CODE MIN MAX FUZZ FLAT RESOLUTION\", the code in hex and the rest decimal");
    if (code > ABS_MAX)
        return fail("A: line for axis " + hex(code) + ", beyond the last axis (" + hex(ABS_MAX) + ")");
    if (m_axisLines[code])
        return fail("a second A: line for axis " + eventCodeText(EV_ABS, code));
    m_axisLines[code] = AxisLine{{code, v[0], v[1], v[2], v[3], v[4]}, m_lineNo};
    return true;
}

// Checks the form of an L: or S: line and keeps nothing of it; kind serves the message.
bool Parser::state(char kind, std::string_view rest)
{
    const std::vector<std::string_view> f = fields(rest);
    unsigned code = 0;
    int value = 0;
    if (f.size() != 2 || !parseHex(f[0], 4, &code) || !parseInt(f[1], &value))
        return fail(std::string("expected \"") + kind + ": CODE VALUE\", the code in hex and the value decimal");
    return true;
}

bool Parser::event(std::string_view rest)
{
    // Done once, at the first event, since the checks below need the finished description. An
    // incomplete one fails here, before the event itself is read.
    if (!m_inEvents) {
        if (!describe(true))
            return false;
        m_inEvents = true;
    }
    const std::vector<std::string_view> f = fields(rest);
    if (f.size() != 4)
        return fail("expected \"E: SECONDS.MICROSECONDS TYPE CODE VALUE\"");
    const std::size_t dot = f[0].find('.');
    if (dot == std::string_view::npos)
        return fail("expected a time as SECONDS.MICROSECONDS, got " + quoted(f[0]));
    std::uint64_t seconds = 0, micros = 0;
    // Up to 20 digits are let through so that leading zeros do no harm; the range is checked on
    // the number itself.
    if (!parseDigits(f[0].substr(0, dot), 20, &seconds) || seconds > MaxSeconds)
        return fail("expected seconds from 0 to " + std::to_string(MaxSeconds) + ", got " + quoted(f[0].substr(0, dot)));
    // Read as a whole number of microseconds, not as a decimal fraction: "12.000345" becomes
    // 12000345, and "12.5" becomes 12000005.
    if (!parseDigits(f[0].substr(dot + 1), 6, &micros))
        return fail("expected 1 to 6 digits of microseconds, got " + quoted(f[0].substr(dot + 1)));
    unsigned type = 0, code = 0;
    int value = 0;
    if (!parseHex(f[1], 4, &type))
        return fail("expected the event type as up to 4 hex digits, got " + quoted(f[1]));
    if (!parseHex(f[2], 4, &code))
        return fail("expected the event code as up to 4 hex digits, got " + quoted(f[2]));
    if (!parseInt(f[3], &value))
        return fail("expected the event value as a decimal 32-bit number, got " + quoted(f[3]));
    if (type > EV_MAX)
        return fail("event type " + hex(type) + " is beyond the last one (" + hex(EV_MAX) + ")");
    // The indexing further down relies on this check: a code may have four hex digits, while
    // m_firstAbs and m_firstKey end with the kernel's last axis and key.
    if (!m_recording.declares(type, code))
        return fail("an event of code " + eventCodeText(type, code) + " of type " + eventTypeText(type)
                    + (type == EV_SYN ? std::string(", beyond SYN_MAX")
                                      : ", which the B: " + hex(type).substr(2) + " lines do not declare"));
    if (m_recording.events.size() == EvemuReader::MaxEvents)
        return fail("more than " + std::to_string(EvemuReader::MaxEvents) + " events");

    const auto us = static_cast<std::int64_t>(seconds * 1000000 + micros);
    m_recording.events.push_back(
        {us, static_cast<std::uint16_t>(type), static_cast<std::uint16_t>(code), static_cast<std::int32_t>(value)});
    // Later events leave the first value in place.
    if (type == EV_ABS && !m_firstAbs[code])
        m_firstAbs[code] = value;
    else if (type == EV_KEY && !m_firstKey[code])
        m_firstKey[code] = value;
    return true;
}

// Requires a name, an ID and at least one B: line; P: lines may be missing. The lists are filled
// by counting codes upwards, so they come out in ascending order whatever the order of the lines.
bool Parser::describe(bool atEvents)
{
    auto missing = [&](const char *lines) {
        return fail(std::string("no ") + lines + (atEvents ? " before the events" : " in the file"));
    };
    if (!m_name)
        return missing("N: line (the device's name)");
    if (!m_id)
        return missing("I: line (bus, vendor, product and version)");
    if (!m_anyMask)
        return missing("B: lines (the event types and codes)");
    // Masks and A: lines must agree both ways: a declared axis needs its range, and a range needs
    // a declared axis.
    for (unsigned code = 0; code <= ABS_MAX; ++code) {
        const bool declared = m_bits[EV_ABS].test(code);
        if (m_axisLines[code] && !declared) {
            // This form of fail() takes the line to blame and returns nothing, hence the separate
            // return.
            fail(m_axisLines[code]->line,
                 "an A: line for axis " + eventCodeText(EV_ABS, code) + ", which the B: 03 lines do not declare");
            return false;
        }
        if (declared && !m_axisLines[code])
            return fail("axis " + eventCodeText(EV_ABS, code) + " is declared by the B: 03 lines but has no A: line");
    }

    DeviceDescription &d = m_recording.description;
    d.name = *m_name;
    d.id = *m_id;
    for (unsigned code = 0; code <= ABS_MAX; ++code)
        if (m_axisLines[code])
            d.axes.push_back(m_axisLines[code]->axis);
    for (unsigned code = 0; code <= KEY_MAX; ++code)
        if (m_bits[EV_KEY].test(code))
            d.keys.push_back(code);
    for (unsigned property = 0; property <= INPUT_PROP_MAX; ++property)
        if (m_properties.test(property))
            d.properties.push_back(property);
    // How many effects the device holds is asked of the node, and no line
    // of the format keeps it: forceFeedbackEffects stays 0, unknown.
    for (unsigned code = 0; code <= FF_MAX; ++code)
        if (m_bits[EV_FF].test(code))
            d.forceFeedback.push_back(code);
    for (unsigned type = 0; type <= EV_MAX; ++type) {
        // Keys and axes have lists of their own, and the EV_SYN mask is not kept. EV_FF is not
        // skipped, so its codes stand in otherCodes as well as in forceFeedback.
        if (type == EV_SYN || type == EV_KEY || type == EV_ABS)
            continue;
        // A signed counter: for a type without codes the last one is negative and the loop does
        // not run.
        for (int code = 0; code <= Recording::lastCode(type); ++code)
            if (m_bits[type].test(static_cast<std::size_t>(code)))
                m_recording.otherCodes.push_back({static_cast<std::uint16_t>(type), static_cast<std::uint16_t>(code)});
    }
    return true;
}

// Chooses where each axis starts: the header comment's value if there is one, else the axis's
// first event, else the middle of its range. It must run after the last event, when the first
// values are known.
void Parser::startValues()
{
    for (const DeviceDescription::Axis &axis : m_recording.description.axes) {
        Recording::AxisStart start{axis.code, 0, Recording::StartFrom::Middle};
        if (m_headerValue[axis.code]) {
            start.value = *m_headerValue[axis.code];
            start.from = Recording::StartFrom::Header;
        } else if (m_firstAbs[axis.code]) {
            start.value = *m_firstAbs[axis.code];
            start.from = Recording::StartFrom::FirstEvent;
        } else {
            // Added in 64 bits, as two large limits could overflow an int. 0 to 255 gives 127, and
            // -32768 to 32767 gives 0, the half being cut towards zero.
            start.value = static_cast<int>((std::int64_t(axis.minimum) + axis.maximum) / 2);
        }
        m_recording.axisStarts.push_back(start);
    }
    // A key whose first event lets it go, or repeats it, was held already.
    for (unsigned code : m_recording.description.keys)
        if (m_firstKey[code] && (*m_firstKey[code] == 0 || *m_firstKey[code] == 2))
            m_recording.keysDown.push_back(code);
}

bool Parser::finish(Recording *recording)
{
    // True for a file of blank lines too.
    if (!m_anyLine) {
        fail(1, "an empty file; expected an evemu recording (\"# EVEMU 1.3\", then N:, I:, P:, B:, A: and E: lines)");
        return false;
    }
    // A file without events is accepted; its description is then checked here instead of at the
    // first E: line.
    if (!m_inEvents && !describe(false))
        return false;
    // Needs the axes and keys that describe() has listed, and has to fill m_recording before it is
    // moved out.
    startValues();
    *recording = std::move(m_recording);
    return true;
}

// Cuts a stream of bytes into lines for the parser, refusing a line
// longer than the parser takes before it has all been read.
class LineSplitter
{
public:
    explicit LineSplitter(Parser &parser) : m_parser(parser) {}

    // May be called with pieces cut anywhere: a line begun in one piece waits in m_pending for its
    // newline in a later one. Returns false once the parser has refused a line, and feeding should
    // end there.
    bool feed(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const std::size_t newline = bytes.find('\n');
            if (newline == std::string_view::npos) {
                m_pending.append(bytes);
                // One byte more than a line may have, and its carriage
                // return: enough for the parser to refuse it.
                if (m_pending.size() > EvemuReader::MaxLineLength + 1)
                    return m_parser.line(m_pending);
                return true;
            }
            bool ok = true;
            if (m_pending.empty()) {
                // A line that lies whole within the piece is parsed in place, without a copy.
                ok = m_parser.line(bytes.substr(0, newline));
            } else {
                m_pending.append(bytes.substr(0, newline));
                ok = m_parser.line(m_pending);
                m_pending.clear();
            }
            if (!ok)
                return false;
            bytes.remove_prefix(newline + 1);
        }
        return true;
    }

    // Leftover bytes mean that the last line never got its newline, which the parser refuses.
    bool end() { return m_pending.empty() || m_parser.cutLine(); }

private:
    Parser &m_parser;
    std::string m_pending;
};

} // namespace

std::string EvemuReader::Error::text() const
{
    return line > 0 ? file + ":" + std::to_string(line) + ": " + message : file + ": " + message;
}

bool EvemuReader::readText(std::string_view text, const std::string &file, Recording *recording, Error *error)
{
    Parser parser(file);
    LineSplitter lines(parser);
    // Refused before a single line is parsed, and so without a line number.
    if (text.size() > MaxFileSize) {
        parser.fail(0, "larger than " + std::to_string(MaxFileSize >> 20) + " MiB; not a recording this program reads");
    } else if (lines.feed(text) && lines.end() && parser.finish(recording)) {
        return true;
    }
    *error = parser.error();
    return false;
}

bool EvemuReader::readFile(const std::string &path, Recording *recording, Error *error)
{
    Parser parser(path);
    auto failed = [&](int line, std::string message) {
        parser.fail(line, std::move(message));
        *error = parser.error();
        return false;
    };
    struct Close {
        void operator()(std::FILE *f) const { std::fclose(f); }
    };
    // The "e" keeps the descriptor from programs started by this one. When opening fails the
    // pointer is null, and unique_ptr then does not call fclose().
    const std::unique_ptr<std::FILE, Close> file(std::fopen(path.c_str(), "rbe"));
    if (!file)
        return failed(0, std::string("cannot open: ") + std::strerror(errno));
    LineSplitter lines(parser);
    std::uint64_t total = 0;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
        // Either the end of the file or a read error; ferror() tells them apart after the loop.
        if (n == 0)
            break;
        total += n;
        // Counted while reading, so the limit also holds for a pipe, whose size is not known
        // beforehand.
        if (total > MaxFileSize)
            return failed(parser.lineNumber() + 1,
                          "the file goes on past " + std::to_string(MaxFileSize >> 20)
                              + " MiB; not a recording this program reads");
        if (!lines.feed(std::string_view(buffer.data(), n))) {
            *error = parser.error();
            return false;
        }
    }
    // A directory opens, then fails to read (EISDIR).
    if (std::ferror(file.get()))
        return failed(0, std::string("cannot read: ") + std::strerror(errno));
    // The cut line is looked for first, so a truncated header is reported as such and not as
    // missing lines.
    if (!lines.end() || !parser.finish(recording)) {
        *error = parser.error();
        return false;
    }
    return true;
}

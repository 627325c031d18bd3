#include "devicetext.h"

namespace DeviceText {
namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD"; // U+FFFD

bool shownAsReplacement(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) // controls
        || c == 0x2028 || c == 0x2029            // line and paragraph separators
        || (c >= 0x202A && c <= 0x202E)          // embeddings and overrides
        || (c >= 0x2066 && c <= 0x2069);         // isolates
}

// The range the byte after a lead byte must lie in (UTF-8's well-formed
// sequences exclude overlong forms, surrogates and values past U+10FFFF).
struct Lead {
    int length; // 0: not a lead byte
    unsigned char secondLow, secondHigh;
};

Lead leadOf(unsigned char b)
{
    if (b < 0x80)
        return {1, 0, 0};
    if (b >= 0xC2 && b <= 0xDF)
        return {2, 0x80, 0xBF};
    if (b == 0xE0)
        return {3, 0xA0, 0xBF};
    if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF)
        return {3, 0x80, 0xBF};
    if (b == 0xED)
        return {3, 0x80, 0x9F};
    if (b == 0xF0)
        return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3)
        return {4, 0x80, 0xBF};
    if (b == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

} // namespace

std::string printable(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const Lead lead = leadOf(b);
        if (lead.length == 0) {
            out += Replacement;
            ++i;
            continue;
        }
        char32_t c = lead.length == 1 ? b : b & (0xFF >> (lead.length + 1));
        // A sequence cut short is replaced once, as a whole (the "maximal
        // subpart" of Unicode's recommended practice); the byte that broke
        // it starts afresh.
        std::size_t n = 1;
        for (; n < std::size_t(lead.length) && i + n < bytes.size(); ++n) {
            const auto next = static_cast<unsigned char>(bytes[i + n]);
            const unsigned char low = n == 1 ? lead.secondLow : 0x80;
            const unsigned char high = n == 1 ? lead.secondHigh : 0xBF;
            if (next < low || next > high)
                break;
            c = (c << 6) | (next & 0x3F);
        }
        if (n < std::size_t(lead.length) || shownAsReplacement(c))
            out += Replacement;
        else
            out.append(bytes.substr(i, n));
        i += n;
    }
    return out;
}

} // namespace DeviceText

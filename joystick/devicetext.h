#pragma once

#include <string>
#include <string_view>

// Text a device chose for itself (its name, above all) is shown as plain
// text and may hold anything. printable() makes it safe to show in a label,
// a hint or a terminal: the result is valid UTF-8 in which each malformed
// byte sequence, each control character (C0, DEL, C1), each line or
// paragraph separator and each bidirectional embedding, override or isolate
// is replaced by U+FFFD. So a name can neither break a line, nor reorder the
// text around it, nor send terminal escapes, and what was replaced still
// shows.
namespace DeviceText {

std::string printable(std::string_view bytes);

} // namespace DeviceText

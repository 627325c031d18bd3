#pragma once

#include <string>

// How Quivermark names the kernel's event types and codes, everywhere: by
// the kernel's own name (EV_ABS, ABS_X, BTN_TRIGGER_HAPPY1), or, for one it
// has no name for, by its number in hex (0x06, 0x0b).
std::string eventTypeName(unsigned type);
std::string eventCodeName(unsigned type, unsigned code);

// How a message quotes a type or code: its number in hex, with the
// kernel's name when there is one: "0x03 (EV_ABS)", "0x121 (BTN_THUMB)",
// "0x3f".
std::string eventTypeText(unsigned type);
std::string eventCodeText(unsigned type, unsigned code);

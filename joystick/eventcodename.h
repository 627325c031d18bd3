#pragma once

#include <string>

// The kernel's name of an event code (ABS_X, BTN_TRIGGER_HAPPY1), or the
// code in hex (0x12c) when it has none.
std::string eventCodeName(unsigned type, unsigned code);

/*
 * Copies a kernel event, joining its time into one 64-bit count: 2 s and 5 microseconds become
 * 2000005.
 */
#include "inputevent.h"

#include <linux/input.h>

InputEvent inputEvent(const input_event &event, bool synthetic)
{
    InputEvent e;
    e.time = Micros(event.input_event_sec) * MicrosPerSecond + event.input_event_usec;
    e.type = event.type;
    e.code = event.code;
    e.value = event.value;
    e.synthetic = synthetic;
    return e;
}

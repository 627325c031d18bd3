#pragma once

#include <QMargins>

#include <chrono>
#include <optional>

class QWindow;

// The frame a window manager will put around a window not yet shown.
//
// On X11 the client asks with the _NET_REQUEST_FRAME_EXTENTS message, and
// a window manager that lists it in _NET_SUPPORTED answers by setting
// _NET_FRAME_EXTENTS on the window (EWMH). Nothing is known without X11,
// without a window manager, or from one that does not answer that message
// (twm, for one).
namespace FrameExtents {

// Waits at most patience for the answer; with no window manager that
// offers one, returns at once.
std::optional<QMargins> estimate(QWindow &window,
                                 std::chrono::milliseconds patience = std::chrono::milliseconds(1000));

} // namespace FrameExtents

#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where the program's windows open, frame and title bar included, decided
// before they are first shown, so that they open in place instead of
// jumping there: centred on the screen as a whole, or beside another
// window.
namespace WindowPlacement {

// Centres window, about to be shown, on its screen's available area. The
// frame a window manager will add is asked of it beforehand (see
// FrameExtents); where none is known the window itself is centred.
void centreOnScreen(QWidget &window);

// Where a window of size (frame included) goes beside the frame occupied
// on a screen's available area. It is made no larger than that area, and
// goes to the right of occupied where it fits, level with its top (moved
// up or down as far as the area needs), else to its left; where neither
// fits, where it covers the least of occupied: right before left, level
// before below, below before above.
QRect besideRect(const QRect &available, const QRect &occupied, QSize size);

// Opens window, about to be shown for the first time, beside other as
// besideRect says, on other's screen: at its size hint, or its size where
// that is larger, but no larger than the screen's available area (the
// hint is asked again once the width is cut to the screen's). The
// window's frame is asked of the window manager, or of Qt where the
// window manager does not tell; other's frame is Qt's.
void openBeside(QWidget &window, const QWidget &other);

} // namespace WindowPlacement

#pragma once

class QWidget;

// Where the program's windows open: centred on the screen as a whole, frame
// and title bar included, before they are first shown, so that they open
// in place instead of jumping there.
namespace WindowPlacement {

// Centres window, about to be shown, on its screen's available area. The
// frame a window manager will add is asked of it beforehand (see
// FrameExtents); where none is known the window itself is centred.
void centreOnScreen(QWidget &window);

} // namespace WindowPlacement

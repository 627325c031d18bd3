#include "windowplacement.h"

#include "frameextents.h"

#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace WindowPlacement {

void centreOnScreen(QWidget &window)
{
    // The size the window will show with: its layout fixes it.
    if (QLayout *layout = window.layout())
        layout->activate();
    const QScreen *screen = window.screen();
    if (!screen)
        return;
    // Makes the native window (not yet mapped), so the window manager can
    // be asked about its frame.
    window.winId();
    const QMargins frame = FrameExtents::estimate(*window.windowHandle()).value_or(QMargins());
    const QRect outer = QStyle::alignedRect(window.layoutDirection(), Qt::AlignCenter,
                                            window.size().grownBy(frame), screen->availableGeometry());
    window.setGeometry(outer.marginsRemoved(frame));
}

} // namespace WindowPlacement

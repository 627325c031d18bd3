#include "windowplacement.h"

#include "frameextents.h"

#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>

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

QRect besideRect(const QRect &available, const QRect &occupied, QSize size)
{
    size = size.boundedTo(available.size());
    const auto x = [&](int at) { return std::clamp(at, available.left(), available.right() - size.width() + 1); };
    const auto y = [&](int at) { return std::clamp(at, available.top(), available.bottom() - size.height() + 1); };
    // The overlap is least at one end or the other of each axis's range,
    // which the clamped places to either side reach where they do not fit.
    const int xs[] = {x(occupied.right() + 1), x(occupied.left() - size.width())};
    const int ys[] = {y(occupied.top()), y(occupied.bottom() + 1), y(occupied.top() - size.height())};
    QRect best;
    qint64 bestCover = -1;
    for (int top : ys) {
        for (int left : xs) {
            const QRect place(QPoint(left, top), size);
            const QRect covered = place & occupied;
            const qint64 cover = covered.isEmpty() ? 0 : qint64(covered.width()) * covered.height();
            if (bestCover < 0 || cover < bestCover) {
                best = place;
                bestCover = cover;
            }
        }
    }
    return best;
}

void openBeside(QWidget &window, const QWidget &other)
{
    if (QLayout *layout = window.layout())
        layout->activate();
    const QScreen *screen = other.screen();
    if (!screen)
        return;
    window.winId();
    const QMargins frame =
        FrameExtents::estimate(*window.windowHandle()).value_or(window.windowHandle()->frameMargins());
    const QRect available = screen->availableGeometry();
    // A window whose content flows needs a height that depends on its
    // width: the width is settled first, then the height asked for it.
    const int widest = available.width() - frame.left() - frame.right();
    window.resize(std::min(window.size().expandedTo(window.sizeHint()).width(), widest), window.height());
    const QSize size = window.size().expandedTo(window.sizeHint());
    const QRect outer = besideRect(available, other.frameGeometry(), size.grownBy(frame));
    window.setGeometry(outer.marginsRemoved(frame));
}

} // namespace WindowPlacement

#pragma once

#include <QColor>

class QWidget;

// The named colours the monitor paints with.
namespace Colours {
inline const QColor Black(0, 0, 0);
inline const QColor White(255, 255, 255);
inline const QColor Green(0, 128, 0);
inline const QColor Lime(0, 255, 0);
inline const QColor Blue(0, 0, 255);
inline const QColor Maroon(128, 0, 0);
inline const QColor Olive(128, 128, 0);

// The face colour of the window widget is in: a lamp in it vanishes into
// its box.
QColor buttonFace(const QWidget &widget);
} // namespace Colours

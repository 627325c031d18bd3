/*
 * Takes the colour from the top-level window's palette, not the widget's own.
 */
#include "colours.h"

#include <QPalette>
#include <QWidget>

QColor Colours::buttonFace(const QWidget &widget)
{
    return widget.window()->palette().color(QPalette::Window);
}

#include "colours.h"

#include <QGuiApplication>
#include <QPalette>

QColor Colours::buttonFace()
{
    return QGuiApplication::palette().color(QPalette::Window);
}

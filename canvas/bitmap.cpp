/*
 * Keeps a white-backed image and the canvas that draws on it, replacing the image's contents at
 * each change of size.
 */
#include "bitmap.h"

#include <QPainter>

Bitmap::Bitmap() : m_canvas(&m_image) {}

Bitmap::Bitmap(int width, int height) : m_canvas(&m_image)
{
    resize(width, height);
}

void Bitmap::setWidth(int width)
{
    resize(width, m_height);
}

void Bitmap::setHeight(int height)
{
    resize(m_width, height);
}

void Bitmap::resize(int width, int height)
{
    m_width = qMax(width, 0);
    m_height = qMax(height, 0);
    QImage resized(m_width, m_height, QImage::Format_RGB32);
    resized.fill(Qt::white);
    // A side of 0 makes a null image, which cannot be painted on or copied from.
    if (!m_image.isNull() && !resized.isNull()) {
        QPainter painter(&resized);
        painter.drawImage(0, 0, m_image);
    }
    // Assigned in place, so the canvas's pointer to m_image stays valid.
    m_image = resized;
}

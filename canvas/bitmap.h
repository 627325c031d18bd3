#pragma once

#include "canvas.h"

#include <QImage>

// An off-screen bitmap with its canvas. A new bitmap is white.
class Bitmap
{
public:
    Bitmap();
    Bitmap(int width, int height);
    Bitmap(const Bitmap &) = delete;
    Bitmap &operator=(const Bitmap &) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Resizing keeps the overlapping pixels and whitens the rest.
    void setWidth(int width);
    void setHeight(int height);

    Canvas &canvas() { return m_canvas; }
    const Canvas &canvas() const { return m_canvas; }
    const QImage &image() const { return m_image; }

private:
    void resize(int width, int height);

    // Kept apart from the image: an image 0 pixels wide forgets its height.
    int m_width = 0;
    int m_height = 0;
    QImage m_image;
    Canvas m_canvas;
};

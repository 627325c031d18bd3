/*
 * Shows a bitmap that is created only when picture() is first called; until then painting draws
 * nothing.
 */
#include "imageview.h"

#include <QPainter>

ImageView::ImageView(QWidget *parent) : QWidget(parent) {}

ImageView::~ImageView() = default;

Bitmap &ImageView::picture()
{
    if (!m_picture) {
        // Takes the widget's size at this moment; later resizing of the widget does not alter the
        // bitmap.
        m_picture = std::make_unique<Bitmap>(width(), height());
        // Changing the picture repaints the control.
        m_picture->canvas().OnChange = [this] { update(); };
        update();
    }
    return *m_picture;
}

void ImageView::paintEvent(QPaintEvent *)
{
    if (!m_picture)
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture->image());
}

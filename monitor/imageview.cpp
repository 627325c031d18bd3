#include "imageview.h"

#include <QPainter>

ImageView::ImageView(QWidget *parent) : QWidget(parent) {}

ImageView::~ImageView() = default;

Bitmap &ImageView::picture()
{
    if (!m_picture) {
        m_picture = std::make_unique<Bitmap>(width(), height());
        // Changing the picture repaints the control.
        m_picture->canvas().setChangeHandler([this] { update(); });
        updateOpaque();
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

void ImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateOpaque();
}

void ImageView::updateOpaque()
{
    // A picture that covers the whole control hides the parent: without
    // this, every change of the picture would repaint the parent (a group
    // box's frame and face) underneath it first.
    const bool covered = m_picture && m_picture->width() >= width() && m_picture->height() >= height();
    setAttribute(Qt::WA_OpaquePaintEvent, covered);
}

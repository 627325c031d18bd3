#pragma once

#include "bitmap.h"

#include <QWidget>

#include <memory>

// An image control: shows its picture bitmap at its top-left corner, and
// the parent's background where it has none. The picture is made, white and
// of the control's own size, the first time its canvas is used.
class ImageView : public QWidget
{
    Q_OBJECT

public:
    explicit ImageView(QWidget *parent = nullptr);
    ~ImageView() override;

    bool hasPicture() const { return m_picture != nullptr; }
    Bitmap &picture();
    Canvas &canvas() { return picture().canvas(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateOpaque();

    std::unique_ptr<Bitmap> m_picture;
};

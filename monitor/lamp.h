#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// One round button lamp: a circle filling its box, a 1-pixel outline in the
// pen colour around an inside in the brush colour. Setting a colour repaints.
class Lamp : public QWidget
{
    Q_OBJECT

public:
    explicit Lamp(QWidget *parent = nullptr);

    QColor penColor() const { return m_pen; }
    QColor brushColor() const { return m_brush; }
    void setBrushColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const QImage &behind();

    QColor m_pen;
    QColor m_brush;
    // What the parent shows under the lamp's box, taken when first needed.
    QImage m_behind;
};

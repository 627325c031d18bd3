#include "aboutbox.h"

#include "windowplacement.h"

#include <QKeyEvent>
#include <QPixmap>
#include <QStyle>

AboutBox::AboutBox(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    // Designed for a light face like the main window: the style's light
    // standard palette whatever the desktop's theme, on every widget, as the
    // box's style sheet keeps a palette from passing down.
    const QPalette light = style()->standardPalette();
    setPalette(light);
    for (QWidget *widget : findChildren<QWidget *>())
        widget->setPalette(light);
    // The labels take the size of their captions in the box's font.
    for (QLabel *label : {productNameLabel, versionLabel, copyrightLabel})
        label->adjustSize();
    pictureLabel->setPixmap(QPixmap(QStringLiteral(":/pictures/LPIC")));
    pictureLabel->resize(pictureLabel->pixmap().size());
}

void AboutBox::okClicked()
{
    close();
}

void AboutBox::keyPressEvent(QKeyEvent *event)
{
    // Only OK, Enter and the close box end the box; QDialog would reject on
    // Escape.
    if (event->matches(QKeySequence::Cancel))
        return;
    QDialog::keyPressEvent(event);
}

void AboutBox::setVisible(bool visible)
{
    if (visible && !m_centred) {
        m_centred = true;
        WindowPlacement::centreOnScreen(*this);
    }
    QDialog::setVisible(visible);
}

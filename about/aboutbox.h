#pragma once

#include "ui_aboutbox.h"

#include <QDialog>

class QKeyEvent;

// The About window: name, version, the joystick picture and the testing
// instructions. Its controls, captions and wiring live in aboutbox.ui; the
// code loads the picture and keeps Escape from closing the box.
class AboutBox : public QDialog, public Ui::AboutBox
{
    Q_OBJECT

public:
    explicit AboutBox(QWidget *parent = nullptr);

    // Centred on the screen, frame included, before it is first shown (not
    // over the main window, as QDialog would place it).
    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void okClicked();

private:
    bool m_centred = false;
};

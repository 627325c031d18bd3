#pragma once

#include "ui_aboutbox.h"

#include <QDialog>

class QKeyEvent;
class QShowEvent;

// The About window: name, version, the joystick picture and the testing
// instructions. Its controls, captions and wiring live in aboutbox.ui; the
// code loads the picture and keeps Escape from closing the box.
class TAboutBox : public QDialog, public Ui::TAboutBox
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent = nullptr);

public slots:
    void OKButtonClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
};

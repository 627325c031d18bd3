#pragma once

#include <QDialog>

// The About window. (Its form comes with the About box work.)
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent = nullptr);
};

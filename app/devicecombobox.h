#pragma once

#include <QComboBox>

// The device list: a drop-down list whose items are 16 pixels high, drawn
// as their text 2 pixels right of the item box's left edge, at its top.
class DeviceComboBox : public QComboBox
{
    Q_OBJECT

public:
    static constexpr int ItemHeight = 16;
    static constexpr int TextIndent = 2;

    explicit DeviceComboBox(QWidget *parent = nullptr);
};

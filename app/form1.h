#pragma once

#include "buttonlamps.h"
#include "tracememory.h"
#include "ui_form1.h"

#include <QMainWindow>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

class Bitmap;
class DetailsWindow;
class DeviceTap;
class JoystickService;
class TAboutBox;

// The main window. Every 40 ms Timer1Timer polls the joystick chosen in
// JIDCB: capabilities (status line), then position, then the start prompt,
// the lamps, one chart segment per axis, the POV needle, and finally one
// scroll and one copy of the chart to the screen. A failed query ends the
// tick with its status text; a failed checked operation ends it with the
// application's error report.
//
// File > Device Details... opens the one details window, which follows
// the ID chosen here (only when a tap on the devices was given).
class TForm1 : public QMainWindow, public Ui::TForm1
{
    Q_OBJECT

public:
    explicit TForm1(JoystickService &service, DeviceTap *tap = nullptr, QWidget *parent = nullptr);
    ~TForm1() override;

    std::uint16_t NumDevs = 0;
    ButtonLamps Lamps;
    std::unique_ptr<Bitmap> ChartBmp;
    TraceMemory Trace; // LastX, LastY, LastZ, LastR and PromptShown
    std::optional<std::uint32_t> PovShown; // the direction Image2 shows
    TAboutBox *AboutForm = nullptr;
    DetailsWindow *DetailsForm = nullptr;

    QTimer Timer1;

public slots:
    void Timer1Timer();
    void JIDCBChange();
    void DeviceDetails1Click();
    void Quit1Click();
    void About1Click();

    // Centred on the screen, frame included, before it is first shown.
    void setVisible(bool visible) override;

private:
    void FormCreate();
    void FormDestroy();
    void fillDeviceList();

    JoystickService &m_service;
    DeviceTap *m_tap;
    bool m_centred = false;
};

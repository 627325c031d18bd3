#pragma once

#include "buttonlamps.h"
#include "staterecords.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <cstdint>
#include <memory>

class AboutBox;
class CombinedJoysticks;
class DetailsWindow;
class DeviceRecorder;
class JoystickDevices;
class PovIndicator;
class StripChart;
struct MonitorDisplays;

namespace Ui {
class MainWindow;
}

// The main window. Every 40 ms tick() polls the joystick chosen in the ID
// list: capabilities (status line), then position, then the start prompt,
// the lamps, one chart segment per axis, the POV needle, and finally one
// scroll and one copy of the chart to the screen. A failed query ends the
// tick with its status text; a failed checked operation ends it with the
// application's error box.
//
// File > Device Details... opens the one details window beside this one;
// it follows the ID chosen here. File > Record... records the device at the
// chosen ID into a file until File > Stop Recording (the same command);
// File > Open Recording... adds a recording as a joystick of its own, when
// the devices allow it (allowRecordings()).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int TickMs = 40;

    explicit MainWindow(JoystickDevices &devices, QWidget *parent = nullptr);
    // The tick asks records instead of making them from the devices'
    // state: those of a driver that scripts them, statuses and faults
    // included (the tests' double).
    MainWindow(JoystickDevices &devices, JoystickRecords &records, QWidget *parent = nullptr);
    ~MainWindow() override;

    QComboBox *idCombo() const;
    QLabel *statusLabel() const;
    QGroupBox *buttonsBox() const;
    StripChart *stripChart() const;
    PovIndicator *povIndicator() const;
    const ButtonLamps &lamps() const { return m_lamps; }
    // What a tick draws into.
    MonitorDisplays displays();

    QTimer &tickTimer() { return m_tickTimer; }
    // The last About box opened, and the details window; nullptr until
    // first opened.
    AboutBox *aboutBox() const { return m_aboutBox; }
    DetailsWindow *detailsWindow() const { return m_details; }

    // Lets File > Open Recording... add recordings to combined, which must
    // be the devices this window shows.
    void allowRecordings(CombinedJoysticks &combined);
    DeviceRecorder &recorder() { return *m_recorder; }
    // Reads the recording at path and adds it under the first free ID,
    // which it then chooses; false with the reason in *error.
    bool openRecordingFile(const QString &path, QString *error);
    // Starts recording the chosen ID into path (written over if it
    // exists: the file dialog has asked); false with the reason in *error.
    bool startRecording(const QString &path, QString *error);

public slots:
    // One sampling tick of the chosen ID.
    void tick();
    // The user chose an ID: its lamps and traces start afresh.
    void idChosen();
    void showDetails();
    // The details, opened on their checks.
    void showChecks();
    void showAbout();
    // File > Open Recording...: a file dialog, then openRecordingFile().
    void openRecording();
    // File > Record... or Stop Recording.
    void recordClicked();
    void stopRecording();

    // Centred on the screen, frame included, before it is first shown.
    void setVisible(bool visible) override;

private:
    void fillIdList();
    std::uint32_t chosenId() const;
    void recordingEnded();
    void openDetails(bool onChecks);

    std::unique_ptr<Ui::MainWindow> m_ui;
    JoystickDevices &m_devices;
    // The records the tick asks: made from the devices' state, unless
    // others were given.
    StateRecords m_stateRecords;
    JoystickRecords *m_records = &m_stateRecords;
    ButtonLamps m_lamps;
    AboutBox *m_aboutBox = nullptr;
    DetailsWindow *m_details = nullptr;
    CombinedJoysticks *m_combined = nullptr;
    std::unique_ptr<DeviceRecorder> m_recorder;
    QTimer m_tickTimer;
    bool m_centred = false;
};

#pragma once

#include "detailsmodel.h"
#include "devicewatch.h"
#include "ui_detailswindow.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <vector>

class StickPlotView;

class DeviceRecorder;
class JoystickDevices;

// The device details beside the main window: identity, every axis with
// its raw value and figures, every button with a lamp and its presses,
// the report rate and losses, and the joystick nodes that cannot be read.
// It shows the ID the main window has selected. While it is shown its
// watch reads the device at full speed, and five times a second a refresh
// takes the watch's report into the model and shows the model's fields;
// hidden, it reads and counts nothing. The Checks part, closed at first,
// has the checks fed while it is open and shows their verdicts, a plot per
// stick and the report intervals, drawn off screen at each refresh while it
// shows. All but the commands at the bottom scroll, so that the window can
// be as small as a screen needs. For a device that declares force
// feedback, its part plays effects when asked; every device at the ID gets
// a new player, and hiding the window stops every effect. The Calibration
// part, closed at first, proposes axis values from the checks' figures and
// writes them to the device only when asked; then the figures and checks
// start afresh with the values the device holds.
class DetailsWindow : public QWidget, public Ui::DetailsWindow
{
    Q_OBJECT

public:
    // Figures are for reading, not for following a movement (the main
    // window does that 25 times a second): five times a second is enough,
    // and a window of numbers costs little more than its reading then.
    static constexpr int RefreshMs = 200;

    explicit DetailsWindow(JoystickDevices &devices, QWidget *parent = nullptr);

    void setId(std::uint32_t id);
    std::uint32_t id() const { return m_watch.id(); }
    DeviceWatch &watch() { return m_watch; }
    // While recorder records the device shown, the window says so, for how
    // long and how many events.
    void setRecorder(const DeviceRecorder *recorder) { m_recorder = recorder; }

    // Shows the figures as of now.
    void refresh();
    // Starts reading the device and showing its figures. Showing the window
    // does it; before the window first shows, it fills the window in, so
    // that its size hint holds its device's content.
    void start();

    // Opens the Checks part and brings it into view.
    void openChecks();
    // Opens the Calibration part and brings it into view.
    void openCalibration();
    // The plots of the sticks, in the checks' order, while the part shows.
    const std::vector<StickPlotView *> &stickPlots() const { return m_stickPlots; }

    // As wide as the window is and as tall as all of its content at that
    // width: the scroll area's own hint stops at a few lines.
    QSize sizeHint() const override;

public slots:
    void resetClicked();
    void copyClicked();
    void checksToggled(bool open);
    void calibrationToggled(bool open);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void present();
    void fitAxes();
    void followForceFeedback();
    void followCalibration();
    void newAxisValues();
    // A part (its button's arrow and its panel) shown or hidden.
    void showPart(QToolButton *button, QWidget *panel, bool open);
    // Opens the part under button, at the top of the view however tall
    // the window is.
    void openPart(QToolButton *button);
    // The checks are fed while the Checks or the Calibration part is open.
    void wantChecks();
    void presentChecks();

    DeviceWatch m_watch;
    DetailsModel m_model;
    QTimer m_refresh;
    const DeviceRecorder *m_recorder = nullptr;
    bool m_axesStale = true; // other axes: columns and height to fit again
    std::vector<StickPlotView *> m_stickPlots;
};

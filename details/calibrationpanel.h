#pragma once

#include "calibrationproposal.h"
#include "calibrationwriter.h"
#include "joystickdevices.h"
#include "ui_calibrationpanel.h"

#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QSpinBox;
struct DetailsSnapshot;

// The calibration part of the device details. For each axis the checks
// measure: the values the device holds now and those it held when first
// seen here, the values proposed from the figures (Propose, then
// editable), and the figures measured, or after Apply or Revert the
// figures before and after side by side. Apply and Revert write to the device (CalibrationWriter),
// and nothing else does; Save as... writes the hwdb lines of the values in
// the table and shows the commands that install them, which only the user
// runs. Errors are told in words. A replayed recording has nothing to
// calibrate, and the part says so.
class CalibrationPanel : public QWidget, public Ui::CalibrationPanel
{
    Q_OBJECT

public:
    enum Column {
        AxisColumn,
        NowColumn,
        FirstSeenColumn,
        MinimumColumn,
        MaximumColumn,
        FuzzColumn,
        FlatColumn,
        // What was measured, or what to do first; once the values changed,
        // the figures before and after.
        MeasuredColumn,
        ColumnCount
    };

    explicit CalibrationPanel(QWidget *parent = nullptr);
    ~CalibrationPanel() override;

    // The device shown, as the driver describes it, with the driver's
    // serial for it (0: none). The values first seen are kept for as long
    // as the same device stays plugged in, whatever was applied since.
    void setDevice(const JoystickDevices::Info &info, std::uint64_t serial);
    // Takes the figures as of now: what the device holds, what was
    // measured since the last reset.
    void present(const DetailsSnapshot &snapshot);
    // Writes the hwdb lines of the values in the table to path and shows
    // the commands that install them; false when nothing was written, with
    // the reason told.
    bool saveTo(const QString &path);

    // The writer of the device shown, nullptr for none or a recording.
    const CalibrationWriter *writer() const { return m_writer; }
    // The spin box of column (MinimumColumn ... FlatColumn) in the row of
    // axis code, nullptr when no row has it.
    QSpinBox *valueBox(unsigned code, Column column) const;
    // The row of axis code, or -1.
    int rowOf(unsigned code) const;

public slots:
    void propose();
    void apply();
    void revert();
    void saveAs();

signals:
    // The device's axis values changed: the reading side is to take them
    // in, and the figures start afresh.
    void valuesChanged();

private:
    struct Row {
        unsigned code = 0;
        std::vector<QSpinBox *> boxes; // minimum, maximum, fuzz, flat
        bool proposed = false;
    };
    void makeRows(const std::vector<CalibrationProposal::Axis> &axes);
    void fitTable();
    // Each row as tall as its cells' texts take, and the table as tall as
    // its rows.
    void fitRows();
    void fillFuzz();
    // The values in the table, checked; nullopt with the reason told.
    std::optional<std::vector<DeviceDescription::Axis>> chosen();
    void wrote(const CalibrationOutcome &outcome, const std::string &done);
    // Whether the text changed.
    bool setCell(int row, int column, const QString &text);
    void tell(const QString &text);

    std::map<std::pair<std::string, std::uint64_t>, std::unique_ptr<CalibrationWriter>> m_writers;
    CalibrationWriter *m_writer = nullptr;
    JoystickDevices::Info m_info;
    // The figures last presented, and what they propose.
    std::vector<CalibrationProposal::Reached> m_reached;
    CheckResults m_checks;
    CalibrationProposal m_live;
    // As of the last Propose, with each fuzz choice.
    std::optional<CalibrationProposal> m_fromNoise, m_everyStep;
    std::vector<Row> m_rows;
    // The figures of each axis when the values last changed.
    std::map<unsigned, std::vector<CalibrationProposal::Figure>> m_before;
};

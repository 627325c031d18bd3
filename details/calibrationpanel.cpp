/*
 * Turns measured axis figures into calibration values that the user can edit, write to the device,
 * take back or save as an hwdb file. setDevice picks the writer and clears the rest; present then
 * recomputes m_live from a snapshot and refreshes the texts, leaving the spin boxes alone while
 * the axes stay the same. propose freezes m_live as m_fromNoise, beside a second proposal with the
 * other fuzz rule, and fills the boxes, which apply and saveTo read back through chosen. A write
 * that changed something keeps the old figures in m_before and emits valuesChanged, so that later
 * texts can compare.
 */
#include "calibrationpanel.h"

#include "axissetting.h"
#include "detailssnapshot.h"
#include "devicetext.h"
#include "eventcodename.h"
#include "hwdbentry.h"
#include "recordedjoysticks.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QSaveFile>
#include <QSpinBox>
#include <QTableWidgetItem>

#include <linux/input.h>

#include <algorithm>
#include <climits>

namespace {

// An axis from 0 to 255 with fuzz 0 and flat 15 reads "0–255, fuzz 0, flat 15".
QString valuesText(const DeviceDescription::Axis &axis)
{
    return QStringLiteral("%1\u2013%2, fuzz %3, flat %4").arg(axis.minimum).arg(axis.maximum).arg(axis.fuzz).arg(axis.flat);
}

// Only the first character changes, so a name such as ABS_X further in keeps its case. An empty
// text stays empty, as s[0] needs a character to be there.
QString sentence(const std::string &text)
{
    QString s = QString::fromStdString(text);
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

} // namespace

CalibrationPanel::CalibrationPanel(QWidget *parent) : QWidget(parent)
{
    // Creates the table, buttons and labels that the lines below use, so it has to come first.
    setupUi(this);
    axesTable->setColumnCount(ColumnCount);
    axesTable->setHorizontalHeaderLabels({QStringLiteral("Axis"), QStringLiteral("Now"), QStringLiteral("First seen"),
                                          QStringLiteral("Minimum"), QStringLiteral("Maximum"), QStringLiteral("Fuzz"),
                                          QStringLiteral("Flat"), QStringLiteral("Measured")});
    // Rows at least as tall as a spin box, taller where a figure takes more
    // lines; fitted here rather than by the header, so that the table's
    // height follows them.
    axesTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A temporary spin box gives the height in the present style and font.
    axesTable->verticalHeader()->setMinimumSectionSize(QSpinBox().sizeHint().height());
    axesTable->verticalHeader()->setDefaultSectionSize(QSpinBox().sizeHint().height());
    axesTable->setWordWrap(true);
    connect(proposeButton, &QPushButton::clicked, this, &CalibrationPanel::propose);
    connect(applyButton, &QPushButton::clicked, this, &CalibrationPanel::apply);
    connect(revertButton, &QPushButton::clicked, this, &CalibrationPanel::revert);
    connect(saveButton, &QPushButton::clicked, this, &CalibrationPanel::saveAs);
    connect(keepEveryStepCheck, &QCheckBox::toggled, this, &CalibrationPanel::fillFuzz);
    // Takes the same path as a later device: serial 0 gets no writer, so the panel starts with its
    // controls hidden and the label shown.
    setDevice({}, 0);
}

CalibrationPanel::~CalibrationPanel() = default;

// Drops rows, proposals and earlier figures, so that nothing measured on one device can be
// proposed for the next. The writers in m_writers outlive the switch.
void CalibrationPanel::setDevice(const JoystickDevices::Info &info, std::uint64_t serial)
{
    m_info = info;
    // Borrowed: m_writers owns the writers and nothing erases from it, so the pointer stays good
    // until the next call.
    m_writer = nullptr;
    m_fromNoise.reset();
    m_everyStep.reset();
    m_before.clear();
    m_live = CalibrationProposal();
    m_reached.clear();
    m_checks = CheckResults{};
    makeRows({});
    outcomeLabel->clear();
    installLabel->hide();
    const bool recording = info.driver == RecordedJoysticks::DriverName;
    if (serial != 0 && !info.devnode.empty() && !recording) {
        // The same device seen again (the window hidden and shown, another
        // ID looked at meanwhile) keeps what it first had.
        auto &writer = m_writers[{info.devnode, serial}];
        // The map gives a null entry for a key not met before, and only then is a writer made,
        // from the description as it is now. The serial is in the key because a devnode can go to
        // another device after an unplug; that one then gets a writer of its own.
        if (!writer)
            writer = std::make_unique<CalibrationWriter>(info.devnode, info.description);
        m_writer = writer.get();
    }
    nothingLabel->setText(recording ? QStringLiteral("A replayed recording has nothing to calibrate: its axis values "
                                                     "are those it was recorded with.")
                                    : QStringLiteral("No device to calibrate."));
    nothingLabel->setVisible(!m_writer);
    controls->setVisible(m_writer != nullptr);
    // Apply and Save wait until propose finds values for at least one axis. Revert needs no
    // proposal, just a writer.
    applyButton->setEnabled(false);
    saveButton->setEnabled(false);
}

// The index in m_rows is also the table's row, because makeRows fills both in the same order.
int CalibrationPanel::rowOf(unsigned code) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].code == code)
            return int(i);
    return -1;
}

// A row's boxes cover the four value columns alone, so the column is shifted: FuzzColumn is 5,
// MinimumColumn is 3, and the fuzz is box 2. Columns that hold text give nullptr.
QSpinBox *CalibrationPanel::valueBox(unsigned code, Column column) const
{
    const int row = rowOf(code);
    if (row < 0 || column < MinimumColumn || column > FlatColumn)
        return nullptr;
    return m_rows[std::size_t(row)].boxes[std::size_t(column - MinimumColumn)];
}

// Makes the item on first use, since makeRows leaves the cells empty. An unchanged text is not set
// again, and the result tells present whether the row heights may have to follow. An empty text in
// a new cell counts as unchanged.
bool CalibrationPanel::setCell(int row, int column, const QString &text)
{
    QTableWidgetItem *item = axesTable->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        axesTable->setItem(row, column, item);
    }
    if (item->text() == text)
        return false;
    item->setText(text);
    return true;
}

void CalibrationPanel::makeRows(const std::vector<CalibrationProposal::Axis> &axes)
{
    std::vector<unsigned> codes;
    for (const CalibrationProposal::Axis &axis : axes)
        codes.push_back(axis.present.code);
    std::vector<unsigned> now;
    for (const Row &row : m_rows)
        now.push_back(row.code);
    // Same codes in the same order: the boxes stay, with whatever the user typed in them. Codes
    // {0, 1} against rows {0, 1} return here, {1, 0} rebuilds the table.
    if (codes == now && axesTable->rowCount() == int(codes.size()))
        return;
    // The rows hold plain pointers to spin boxes that the table owns, so they go before the
    // table's contents do.
    m_rows.clear();
    axesTable->clearContents();
    axesTable->setRowCount(int(axes.size()));
    for (std::size_t i = 0; i < axes.size(); ++i) {
        Row row;
        row.code = axes[i].present.code;
        for (int column = MinimumColumn; column <= FlatColumn; ++column) {
            auto *box = new QSpinBox(axesTable);
            const bool range = column == MinimumColumn || column == MaximumColumn;
            // The lowest value stands for "none proposed".
            box->setRange(range ? INT_MIN : -1, INT_MAX);
            // Qt shows this text when the value equals the box's minimum. An unproposed fuzz is -1
            // and shows the dash, while a fuzz of 0 is a real value and shows as 0.
            box->setSpecialValueText(QStringLiteral("\u2013"));
            box->setValue(box->minimum());
            box->setEnabled(false);
            box->setFrame(false);
            axesTable->setCellWidget(int(i), column, box);
            // Pushed in column order, which the fixed indexes 0 to 3 in propose, fillFuzz and
            // chosen rely on.
            row.boxes.push_back(box);
        }
        m_rows.push_back(row);
    }
    fitTable();
}

// Widths come before heights: how many lines a Measured text wraps to depends on its column's
// width, so fitRows runs last.
void CalibrationPanel::fitTable()
{
    // The columns are fitted when the rows are other ones, not as the
    // figures change: the values get room for seven digits and a sign, the
    // figures about 40 characters a line, on as many lines as they take.
    axesTable->resizeColumnsToContents();
    const QFontMetrics metrics = axesTable->fontMetrics();
    const int number = metrics.horizontalAdvance(QStringLiteral("-0000000")) + 32;
    // The header's own hint counts too, so that a label wider than the digits is not cut.
    for (int column = MinimumColumn; column <= FlatColumn; ++column)
        axesTable->setColumnWidth(column, std::max(number, axesTable->horizontalHeader()->sectionSizeHint(column)));
    axesTable->setColumnWidth(MeasuredColumn, 40 * metrics.averageCharWidth());
    int width = 2 * axesTable->frameWidth();
    for (int column = 0; column < ColumnCount; ++column)
        width += axesTable->columnWidth(column);
    axesTable->setMinimumWidth(width);
    fitRows();
}

// The rows must have their heights first, as length() adds them up. A header of 24, a frame of 1
// and three rows of 30 give 24 + 2 + 90 = 116.
void CalibrationPanel::fitRows()
{
    axesTable->resizeRowsToContents();
    axesTable->setFixedHeight(axesTable->horizontalHeader()->height() + 2 * axesTable->frameWidth()
                              + axesTable->verticalHeader()->length());
}

// Without a writer, or with a snapshot whose present flag is false, the last figures stay as they
// are. The frozen proposals are left to propose in either case.
void CalibrationPanel::present(const DetailsSnapshot &snapshot)
{
    if (!m_writer || !snapshot.present)
        return;
    std::vector<CalibrationProposal::Reached> reached;
    for (const DetailsSnapshot::Axis &axis : snapshot.axes)
        reached.push_back({axis.code, axis.figures.lowest, axis.figures.highest});
    // Only the description is taken over, so that chosen and the hwdb file start from what the
    // device holds now; the devnode stays the one the writer was made for.
    m_info.description = snapshot.info.description;
    m_reached = std::move(reached);
    m_checks = snapshot.checks.value_or(CheckResults{});
    m_live = CalibrationProposal(m_info.description, m_reached, m_checks, CalibrationProposal::Fuzz::FromNoise);
    const std::vector<CalibrationProposal::Axis> &axes = m_live.axes();
    // Asked before makeRows and the texts below. With 0 rows so far and 3 axes now it is false,
    // and the columns are fitted once the texts are in; at the next call with the same axes it is
    // true.
    const bool fitted = axesTable->rowCount() == int(axes.size()) && axesTable->item(0, AxisColumn);
    makeRows(axes);
    bool rewrapped = false;
    for (std::size_t i = 0; i < axes.size(); ++i) {
        const CalibrationProposal::Axis &axis = axes[i];
        const int row = int(i);
        const QString name = QString::fromStdString(axis.name);
        setCell(row, AxisColumn, axis.stick.empty() ? name : name + QStringLiteral(" (%1)").arg(QString::fromStdString(axis.stick)));
        setCell(row, NowColumn, valuesText(axis.present));
        if (const DeviceDescription::Axis *first = m_writer->firstSeen().axis(axis.present.code))
            setCell(row, FirstSeenColumn, valuesText(*first));
        // An axis with an entry here shows before and after, until setDevice or the next change
        // clears it.
        const auto before = m_before.find(axis.present.code);
        QString measured = QString::fromStdString(before == m_before.end()
                                                      ? CalibrationProposal::text(axis.figures)
                                                      : CalibrationProposal::beforeAfter(before->second, axis.figures));
        if (!axis.proposed)
            measured += QStringLiteral("; first: ") + QString::fromStdString(axis.firstStep);
        // setCell stands on the left so that it runs for each row; the other way round, the first
        // changed row would keep the later ones from being updated.
        rewrapped = setCell(row, MeasuredColumn, measured) || rewrapped;
    }
    // fitTable ends in fitRows, so one of the two is enough.
    if (!fitted)
        fitTable();
    else if (rewrapped)
        fitRows();
}

// Freezes the figures of this moment, so that a later present does not overwrite values the user
// is editing. Pressing it again replaces such edits.
void CalibrationPanel::propose()
{
    if (!m_writer)
        return;
    m_fromNoise = m_live;
    // Built from the same description, ranges and checks as m_live, so the tick box can switch the
    // fuzz later without mixing in newer figures.
    m_everyStep = CalibrationProposal(m_info.description, m_reached, m_checks, CalibrationProposal::Fuzz::KeepEveryStep);
    bool any = false;
    for (Row &row : m_rows) {
        const auto &axes = m_fromNoise->axes();
        const auto it = std::find_if(axes.begin(), axes.end(), [&row](const auto &a) { return a.present.code == row.code; });
        // When this is true, the search found an axis and it has values, so the lines after the
        // continue may use both without asking again.
        row.proposed = it != axes.end() && it->proposed;
        for (QSpinBox *box : row.boxes) {
            box->setEnabled(row.proposed);
            box->setFrame(row.proposed);
            // Back to the dash, so that no value of an earlier proposal stays in a disabled box.
            if (!row.proposed)
                box->setValue(box->minimum());
        }
        if (!row.proposed)
            continue;
        any = true;
        row.boxes[0]->setValue(it->proposed->minimum);
        row.boxes[1]->setValue(it->proposed->maximum);
        // Box 2, the fuzz, is left to fillFuzz, since it depends on the tick box.
        row.boxes[3]->setValue(it->proposed->flat);
    }
    fillFuzz();
    applyButton->setEnabled(any);
    saveButton->setEnabled(any);
    tell(any ? QStringLiteral("Values proposed from the figures since the last reset; change any before Apply.")
             : QStringLiteral("No axis has figures to calibrate from yet: do first what the Measured column says."));
}

// Runs at the end of propose and whenever the tick box changes. It overwrites the fuzz, a typed
// one included, and leaves the other three boxes alone. Before the first propose both proposals
// are empty and nothing happens.
void CalibrationPanel::fillFuzz()
{
    const std::optional<CalibrationProposal> &proposal = keepEveryStepCheck->isChecked() ? m_everyStep : m_fromNoise;
    if (!proposal)
        return;
    for (Row &row : m_rows) {
        if (!row.proposed)
            continue;
        for (const CalibrationProposal::Axis &axis : proposal->axes())
            if (axis.present.code == row.code && axis.proposed)
                row.boxes[2]->setValue(axis.proposed->fuzz);
    }
}

// Reads the boxes as edited, not the proposal. The first axis that fails ends it, so apply and
// saveTo get the full list or nothing.
std::optional<std::vector<DeviceDescription::Axis>> CalibrationPanel::chosen()
{
    std::vector<DeviceDescription::Axis> axes;
    for (const Row &row : m_rows) {
        if (!row.proposed)
            continue;
        const DeviceDescription::Axis *present = m_info.description.axis(row.code);
        if (!present)
            continue;
        // Checked by the same rules as the command line's values.
        const std::string name = eventCodeName(EV_ABS, row.code);
        // The order is minimum, maximum, fuzz, flat: boxes of 0, 255, 0 and 15 for ABS_X give
        // "ABS_X=0:255:0:15".
        const std::string text = name + "=" + std::to_string(row.boxes[0]->value()) + ":"
                                 + std::to_string(row.boxes[1]->value()) + ":" + std::to_string(row.boxes[2]->value())
                                 + ":" + std::to_string(row.boxes[3]->value());
        AxisSetting setting;
        std::string error;
        if (!AxisSetting::parse(text, &setting, &error)) {
            tell(sentence(error) + QLatin1Char('.'));
            return std::nullopt;
        }
        axes.push_back(setting.appliedTo(*present));
    }
    // An empty list is refused here, so neither caller has to deal with one.
    if (axes.empty()) {
        tell(QStringLiteral("Propose values first."));
        return std::nullopt;
    }
    return axes;
}

// When chosen gives nothing it has already told why, so no message is added here.
void CalibrationPanel::apply()
{
    if (!m_writer)
        return;
    if (const auto axes = chosen())
        wrote(m_writer->apply(*axes), "They hold for every program that opens the device until it is unplugged; "
                                      "programs that had it open may keep the values they read.");
}

// Needs no proposal and leaves the boxes as they are.
void CalibrationPanel::revert()
{
    if (m_writer)
        wrote(m_writer->revert(), "Back to the values the device had when first seen.");
}

// The common end of apply and revert. A failure leaves m_before untouched, and so does a success
// that changed no axis: it is told, but there is nothing to compare.
void CalibrationPanel::wrote(const CalibrationOutcome &outcome, const std::string &done)
{
    if (!outcome.ok()) {
        tell(QStringLiteral("Nothing changed: %1.").arg(QString::fromStdString(outcome.text())));
        return;
    }
    tell(sentence(outcome.text()) + QStringLiteral(". ") + QString::fromStdString(done));
    if (outcome.changed.empty())
        return;
    // Measured with the old values: the figures to compare the new with.
    m_before.clear();
    // m_live still holds the figures of the last present. Axes that did not change get no entry
    // and go on showing their plain figures.
    for (const CalibrationProposal::Axis &axis : m_live.axes())
        if (std::find(outcome.changed.begin(), outcome.changed.end(), axis.present.code) != outcome.changed.end())
            m_before[axis.present.code] = axis.figures;
    // Emitted last, because a receiver may call present at once, which replaces m_live and reads
    // m_before.
    emit valuesChanged();
}

// Without a device there are no rows, so chosen refuses and no file is touched.
bool CalibrationPanel::saveTo(const QString &path)
{
    const auto axes = chosen();
    if (!axes)
        return false;
    // Writes to a temporary file that takes the path's place at commit, so a failure leaves an
    // existing file whole.
    QSaveFile file(path);
    const std::string text = HwdbEntry::file(m_info.description, *axes, m_info.devnode);
    // The order counts: commit is reached only after a full write, and a short write is a failure
    // too.
    if (!file.open(QIODevice::WriteOnly)
        || file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit()) {
        tell(QStringLiteral("Not saved: %1: %2.")
                 .arg(QString::fromStdString(DeviceText::printable(path.toStdString())), file.errorString()));
        return false;
    }
    // The path goes through printable for display; the file and the commands take it as chosen.
    tell(QStringLiteral("Saved in %1.").arg(QString::fromStdString(DeviceText::printable(path.toStdString()))));
    QString commands = QStringLiteral("To give the device these values at every plug-in, run as root:");
    for (const std::string &command : HwdbEntry::installCommands(path.toStdString(), m_info.devnode))
        commands += QStringLiteral("\n    ") + QString::fromStdString(command);
    installLabel->setText(commands);
    installLabel->show();
    return true;
}

void CalibrationPanel::saveAs()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Calibration"),
                                                      QStringLiteral("70-quivermark.hwdb"),
                                                      QStringLiteral("udev hardware database (*.hwdb)"));
    // A cancelled dialog gives an empty path, and the panel stays as it was.
    if (!path.isEmpty())
        saveTo(path);
}

// Replaces the message before it, so the label shows the latest outcome alone.
void CalibrationPanel::tell(const QString &text)
{
    outcomeLabel->setText(text);
}

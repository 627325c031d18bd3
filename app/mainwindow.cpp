#include "mainwindow.h"

#include "aboutbox.h"
#include "combinedjoysticks.h"
#include "detailswindow.h"
#include "devicerecorder.h"
#include "devicetext.h"
#include "errorbox.h"
#include "joystickdevices.h"
#include "povindicator.h"
#include "recordingopener.h"
#include "samplingtick.h"
#include "stripchart.h"
#include "ui_mainwindow.h"
#include "windowplacement.h"

#include <QFile>
#include <QFileDialog>
#include <QLayout>
#include <QMessageBox>

#include <algorithm>
#include <cerrno>
#include <limits>

MainWindow::MainWindow(JoystickDevices &devices, JoystickRecords &records, QWidget *parent)
    : MainWindow(devices, parent)
{
    m_records = &records;
}

MainWindow::MainWindow(JoystickDevices &devices, QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::MainWindow>()), m_devices(devices), m_stateRecords(devices)
{
    m_ui->setupUi(this);
    // Lamps, traces, legend and the white chart are designed for a light
    // face, so the window, its menus included, keeps the style's light
    // standard palette whatever the desktop's theme; other windows follow
    // the desktop. Set on every widget: the window's style sheet keeps a
    // palette from passing down to the widgets it styles.
    const QPalette light = style()->standardPalette();
    setPalette(light);
    for (QWidget *widget : findChildren<QWidget *>())
        widget->setPalette(light);
    // The window keeps the size of its menu and fixed-size client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Labels take the size of their captions, so none is clipped whatever
    // the font measures.
    for (QLabel *label : {m_ui->statusLabel, m_ui->xLegendLabel, m_ui->yLegendLabel, m_ui->zLegendLabel,
                          m_ui->rLegendLabel})
        label->adjustSize();

    // A timer is no widget, so it cannot live in the form file.
    m_tickTimer.setInterval(TickMs);
    m_tickTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_tickTimer, &QTimer::timeout, this, &MainWindow::tick);

    m_recorder = std::make_unique<DeviceRecorder>(devices);
    connect(m_recorder.get(), &DeviceRecorder::finished, this, &MainWindow::recordingEnded);
    // Recordings are added only to devices that can take them.
    m_ui->openRecordingAction->setEnabled(false);

    fillIdList();
    m_lamps.create(m_ui->buttonsBox);
    m_ui->chartView->prepare();
    m_tickTimer.start();
}

MainWindow::~MainWindow() = default;

QComboBox *MainWindow::idCombo() const { return m_ui->idCombo; }
QLabel *MainWindow::statusLabel() const { return m_ui->statusLabel; }
QGroupBox *MainWindow::buttonsBox() const { return m_ui->buttonsBox; }
StripChart *MainWindow::stripChart() const { return m_ui->chartView; }
PovIndicator *MainWindow::povIndicator() const { return m_ui->povView; }

MonitorDisplays MainWindow::displays()
{
    return {m_ui->statusLabel, &m_lamps, m_ui->chartView, m_ui->povView};
}

void MainWindow::fillIdList()
{
    // The list runs from 0 up to and including the driver's count. IDs
    // beyond 65535 cannot be listed; the count is kept as 16 bits.
    const auto count = static_cast<std::uint16_t>(
        std::min<std::uint32_t>(m_devices.idCount(), std::numeric_limits<std::uint16_t>::max()));
    QStringList ids;
    ids.reserve(count + 1);
    for (int id = 0; id <= count; ++id)
        ids << QString::number(id);
    m_ui->idCombo->addItems(ids);
    m_ui->idCombo->setCurrentIndex(0);
}

std::uint32_t MainWindow::chosenId() const
{
    return m_ui->idCombo->currentText().toUInt();
}

void MainWindow::tick()
{
    ErrorBox::guard([this] {
        runSamplingTick(*m_records, chosenId(), displays());
    });
}

void MainWindow::idChosen()
{
    m_lamps.hideAll();
    m_ui->chartView->restart();
}

void MainWindow::showDetails()
{
    openDetails(false);
}

void MainWindow::showChecks()
{
    openDetails(true);
}

void MainWindow::openDetails(bool onChecks)
{
    if (!m_details) {
        m_details = new DetailsWindow(m_devices, this);
        m_details->setRecorder(m_recorder.get());
        connect(m_ui->idCombo, &QComboBox::currentIndexChanged, m_details,
                [this] { m_details->setId(chosenId()); });
        // Filled in before it is placed, so that it opens at the size that
        // shows its device, as far as the screen allows.
        m_details->setId(chosenId());
        if (onChecks)
            m_details->openChecks();
        m_details->start();
        WindowPlacement::openBeside(*m_details, *this);
    }
    m_details->setId(chosenId());
    m_details->show();
    if (onChecks)
        m_details->openChecks();
    m_details->raise();
    m_details->activateWindow();
}

void MainWindow::showAbout()
{
    // Each command makes a fresh box; the closed ones stay with the window
    // until the program ends. The result does not matter.
    m_aboutBox = new AboutBox(this);
    m_aboutBox->exec();
}

void MainWindow::setVisible(bool visible)
{
    if (visible && !m_centred) {
        m_centred = true;
        WindowPlacement::centreOnScreen(*this);
    }
    QMainWindow::setVisible(visible);
}

void MainWindow::allowRecordings(CombinedJoysticks &combined)
{
    m_combined = &combined;
    m_ui->openRecordingAction->setEnabled(true);
}

void MainWindow::openRecording()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Recording"), QString(),
                                                      QStringLiteral("Recordings (*.evemu *.txt);;All files (*)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!openRecordingFile(path, &error))
        QMessageBox::warning(this, QStringLiteral("Open Recording"), error);
}

bool MainWindow::openRecordingFile(const QString &path, QString *error)
{
    if (!m_combined) {
        *error = QStringLiteral("Recordings cannot be opened here.");
        return false;
    }
    std::string readError;
    std::unique_ptr<RecordedJoysticks> replay =
        RecordingOpener::open(QFile::encodeName(path).toStdString(), true, &readError);
    if (!replay) {
        *error = QString::fromStdString(DeviceText::printable(readError));
        return false;
    }
    const std::optional<std::uint32_t> id = m_combined->open(std::move(replay));
    if (!id) {
        *error = QStringLiteral("Every joystick ID is taken: there is none for the recording.");
        return false;
    }
    // Shown at once, from its start.
    m_ui->idCombo->setCurrentIndex(static_cast<int>(*id));
    idChosen();
    return true;
}

void MainWindow::recordClicked()
{
    if (m_recorder->recording()) {
        stopRecording();
        return;
    }
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Record Joystick %1").arg(chosenId()),
                                                      QStringLiteral("joystick.evemu"),
                                                      QStringLiteral("Recordings (*.evemu);;All files (*)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!startRecording(path, &error))
        QMessageBox::warning(this, QStringLiteral("Record"), error);
}

bool MainWindow::startRecording(const QString &path, QString *error)
{
    const std::string file = QFile::encodeName(path).toStdString();
    const int rc = m_recorder->start(chosenId(), file, true);
    if (rc == -ENODEV) {
        *error = QStringLiteral("Joystick ID %1 holds no device to record.").arg(chosenId());
        return false;
    }
    if (rc < 0) {
        *error = QString::fromStdString(DeviceText::printable(RecordingFile::errorText(file, rc)));
        error->replace(0, 1, error->at(0).toUpper());
        return false;
    }
    m_ui->recordAction->setText(QStringLiteral("Stop Recording"));
    return true;
}

void MainWindow::stopRecording()
{
    m_recorder->stop();
}

void MainWindow::recordingEnded()
{
    m_ui->recordAction->setText(QStringLiteral("Record..."));
    switch (m_recorder->ended()) {
    case DeviceRecorder::Ended::DeviceLeft:
        QMessageBox::information(this, QStringLiteral("Record"),
                                 QStringLiteral("The joystick left while it was recorded; the recording holds what "
                                                "it sent until then."));
        break;
    case DeviceRecorder::Ended::WriteFailed:
        QMessageBox::warning(this, QStringLiteral("Record"),
                             QString::fromStdString(DeviceText::printable(
                                 RecordingFile::errorText(m_recorder->path(), m_recorder->error()))));
        break;
    default:
        break;
    }
}

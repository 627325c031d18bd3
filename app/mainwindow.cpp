#include "mainwindow.h"

#include "aboutbox.h"
#include "bitmap.h"
#include "detailswindow.h"
#include "errorreport.h"
#include "joystickdevices.h"
#include "samplingtick.h"
#include "stripchart.h"
#include "ui_mainwindow.h"
#include "windowplacement.h"

#include <QLayout>

#include <algorithm>
#include <limits>

MainWindow::MainWindow(JoystickDevices &devices, QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::MainWindow>()), m_devices(devices)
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

    fillIdList();
    m_lamps.create(m_ui->buttonsBox);
    m_chart = StripChart::prepare(*m_ui->chartView);
    m_trace.reset();
    m_tickTimer.start();
}

MainWindow::~MainWindow() = default;

QComboBox *MainWindow::idCombo() const { return m_ui->idCombo; }
QLabel *MainWindow::statusLabel() const { return m_ui->statusLabel; }
QGroupBox *MainWindow::buttonsBox() const { return m_ui->buttonsBox; }
ImageView *MainWindow::chartView() const { return m_ui->chartView; }
ImageView *MainWindow::povView() const { return m_ui->povView; }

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
    ErrorReport::guard([this] {
        runSamplingTick(m_devices, chosenId(),
                        {m_ui->statusLabel, &m_lamps, m_chart.get(), m_ui->chartView, m_ui->povView, &m_povShown,
                         &m_trace});
    });
}

void MainWindow::idChosen()
{
    m_lamps.hideAll();
    m_trace.reset();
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

#include "detailswindow.h"

#include "devicerecorder.h"
#include "figuredelegate.h"
#include "recordedjoysticks.h"
#include "devicetext.h"
#include "reportformat.h"
#include "stickplotview.h"
#include "valuebardelegate.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace {

void setText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

DetailsWindow::DetailsWindow(JoystickDevices &devices, QWidget *parent) : QWidget(parent), m_watch(devices)
{
    setupUi(this);
    axesTable->setModel(&m_model.axes());
    // Figures change five times a second. Widgets of a fixed size, and
    // columns of a fixed width, take a new text without the whole window
    // being laid out again.
    axesTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    axesTable->setItemDelegate(new FigureDelegate(axesTable));
    axesTable->setItemDelegateForColumn(AxesTableModel::Value, new ValueBarDelegate(axesTable));
    const QFontMetrics metrics(font());
    for (QLabel *label : {reportsPerSecondValue, intervalP50Value, intervalP99Value, reportCountValue, lostValue,
                          pausesValue, longestPauseValue, clockStepsValue})
        label->setFixedSize(metrics.horizontalAdvance(QStringLiteral("00000000000.000 ms")), label->sizeHint().height());
    sinceResetLabel->setFixedSize(metrics.horizontalAdvance(QStringLiteral("Since reset: 0000000.0 s")),
                                  sinceResetLabel->sizeHint().height());
    m_refresh.setInterval(RefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &DetailsWindow::refresh);
    connect(&m_model.axes(), &QAbstractItemModel::modelReset, this, [this] { m_axesStale = true; });
    checksTable->setModel(&m_model.checks());
    connect(&m_watch, &DeviceWatch::deviceChanged, this, &DetailsWindow::followForceFeedback);
    connect(&m_watch, &DeviceWatch::deviceChanged, this, &DetailsWindow::followCalibration);
    connect(calibrationPanel, &CalibrationPanel::valuesChanged, this, &DetailsWindow::newAxisValues);
}

void DetailsWindow::followCalibration()
{
    const JoystickDevices::Info info = m_watch.present() ? m_watch.snapshot().info : JoystickDevices::Info{};
    calibrationPanel->setDevice(info, m_watch.serial());
}

void DetailsWindow::newAxisValues()
{
    // The reading side still has the old ranges; the figures and checks
    // measured with them start again with the new.
    m_watch.takeNewAxes();
    m_axesStale = true;
    if (isVisible())
        refresh();
}

void DetailsWindow::followForceFeedback()
{
    const JoystickDevices::Info info = m_watch.present() ? m_watch.snapshot().info : JoystickDevices::Info{};
    // A replay's node is its file, which has no motor: without a node the
    // panel offers nothing to play.
    const bool replay = info.driver == RecordedJoysticks::DriverName;
    forceFeedbackPanel->setDevice(replay ? std::string() : info.devnode, info.description);
}

void DetailsWindow::setId(std::uint32_t id)
{
    m_watch.setId(id);
    if (isVisible())
        refresh();
}

void DetailsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    start();
}

void DetailsWindow::start()
{
    // Measured in the fonts it shows with, which polishing settles.
    ensurePolished();
    m_watch.setActive(true);
    refresh();
    m_refresh.start();
}

QSize DetailsWindow::sizeHint() const
{
    const QMargins margins = mainLayout->contentsMargins();
    const int frame = 2 * contentScroll->frameWidth();
    const int beside = margins.left() + margins.right() + frame;
    const int width = std::max(this->width(), content->minimumSizeHint().width() + beside);
    const int contentHeight = std::max(content->heightForWidth(width - beside), content->minimumSizeHint().height());
    return {width, margins.top() + frame + contentHeight + mainLayout->spacing() + commandLayout->sizeHint().height()
                       + margins.bottom()};
}

void DetailsWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Nothing plays that nobody can stop.
    forceFeedbackPanel->stopAll();
    // Nobody looks: back to the main window's reading once per tick.
    m_refresh.stop();
    m_watch.setActive(false);
}

void DetailsWindow::refresh()
{
    m_watch.follow();
    const DetailsSnapshot snapshot = m_watch.snapshot();
    m_model.update(snapshot);
    present();
    if (calibrationPanel->isVisibleTo(this))
        calibrationPanel->present(snapshot);
}

void DetailsWindow::resetClicked()
{
    m_watch.reset();
    refresh();
}

void DetailsWindow::checksToggled(bool open)
{
    showPart(checksButton, checksPanel, open);
}

void DetailsWindow::calibrationToggled(bool open)
{
    showPart(calibrationButton, calibrationPanel, open);
}

void DetailsWindow::showPart(QToolButton *button, QWidget *panel, bool open)
{
    button->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    panel->setVisible(open);
    wantChecks();
    if (isVisible())
        refresh();
}

void DetailsWindow::wantChecks()
{
    m_watch.setChecksWanted(checksButton->isChecked() || calibrationButton->isChecked());
}

void DetailsWindow::openCalibration()
{
    openPart(calibrationButton);
}

void DetailsWindow::openChecks()
{
    openPart(checksButton);
}

void DetailsWindow::openPart(QToolButton *button)
{
    button->setChecked(true);
    content->layout()->activate();
    contentScroll->verticalScrollBar()->setValue(button->y());
}

void DetailsWindow::copyClicked()
{
    QGuiApplication::clipboard()->setText(ReportFormat::text(m_watch.snapshot()));
}

void DetailsWindow::present()
{
    setText(statusLabel, m_model.status());

    const DeviceIdentity &identity = m_model.identity();
    setText(nameValue, identity.name);
    setText(nodeValue, identity.node);
    setText(busValue, identity.bus);
    setText(idValue, identity.vendorProduct);
    setText(versionValue, identity.version);
    setText(physValue, identity.phys);
    setText(uniqValue, identity.uniq);
    setText(driverValue, identity.driver);
    setText(udevValue, identity.udev);
    setText(forceFeedbackValue, identity.forceFeedback);
    setText(recordingValue, identity.recording);
    recordingValueCaption->setVisible(!identity.recording.isEmpty());
    recordingValue->setVisible(!identity.recording.isEmpty());

    QString recordingText;
    if (m_recorder && m_recorder->recording() && m_recorder->id() == m_watch.id() && m_watch.present())
        recordingText = QStringLiteral("Recording into %1: %2 s, %3 events")
                            .arg(QString::fromStdString(DeviceText::printable(m_recorder->path())))
                            .arg(double(m_recorder->elapsedMs()) / 1000.0, 0, 'f', 1)
                            .arg(m_recorder->counts().events);
    setText(recordingLabel, recordingText);
    recordingLabel->setVisible(!recordingText.isEmpty());

    const DetailsModel::Reports &reports = m_model.reports();
    setText(reportsPerSecondValue, reports.perSecond);
    setText(intervalP50Value, reports.intervalP50);
    setText(intervalP99Value, reports.intervalP99);
    setText(reportCountValue, reports.count);
    setText(lostValue, reports.lost);
    setText(pausesValue, reports.pauses);
    setText(longestPauseValue, reports.longestPause);
    setText(clockStepsValue, reports.clockSteps);
    setText(sinceResetLabel, m_model.sinceReset());

    // The table follows the model by itself; only its size is the window's.
    if (m_axesStale) {
        fitAxes();
        m_axesStale = false;
    }

    buttonGrid->setCells(m_model.buttons());

    setText(notReadableLabel, m_model.notReadable());

    // Shown, or about to be, when the window fills itself in to be placed.
    if (checksPanel->isVisibleTo(this))
        presentChecks();
}

void DetailsWindow::presentChecks()
{
    // Only what changed is drawn again: the table's cells by the model,
    // the pictures by their views.
    const std::vector<StickPlot> plots = m_watch.stickPlots();
    while (m_stickPlots.size() > plots.size()) {
        delete m_stickPlots.back();
        m_stickPlots.pop_back();
    }
    while (m_stickPlots.size() < plots.size()) {
        auto *view = new StickPlotView(checksPanel);
        checkPlotsLayout->insertWidget(int(m_stickPlots.size()), view);
        m_stickPlots.push_back(view);
    }
    for (std::size_t i = 0; i < plots.size(); ++i)
        m_stickPlots[i]->setPlot(plots[i]);

    intervalHistogram->setVisible(m_model.polling().has_value());
    if (m_model.polling())
        intervalHistogram->setPolling(*m_model.polling());
}

void DetailsWindow::fitAxes()
{
    // Each column as wide as the widest figure it can show for its axes'
    // ranges, so the widths hold while the figures change.
    axesTable->resizeColumnsToContents();
    // All rows show: the table is as tall as they are.
    const int height = axesTable->horizontalHeader()->height() + 2 * axesTable->frameWidth()
                       + axesTable->verticalHeader()->length();
    axesTable->setFixedHeight(height);
}

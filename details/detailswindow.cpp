#include "detailswindow.h"

#include "deviceidentity.h"
#include "figuredelegate.h"
#include "reportformat.h"
#include "valuebardelegate.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>

namespace {

void setText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

DetailsWindow::DetailsWindow(DeviceTap &tap, QWidget *parent) : QWidget(parent), m_watch(tap)
{
    setupUi(this);
    axesTable->setModel(&m_axes);
    // Figures change five times a second. Widgets of a fixed size, and
    // columns of a fixed width, take a new text without the whole window
    // being laid out again.
    axesTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    axesTable->setItemDelegate(new FigureDelegate(axesTable));
    axesTable->setItemDelegateForColumn(AxesTableModel::Value, new ValueBarDelegate(axesTable));
    const QFontMetrics metrics(font());
    for (QLabel *label : {reportsPerSecondValue, intervalP50Value, intervalP99Value, reportCountValue, lostValue})
        label->setFixedSize(metrics.horizontalAdvance(QStringLiteral("00000000000.000 ms")), label->sizeHint().height());
    sinceResetLabel->setFixedSize(metrics.horizontalAdvance(QStringLiteral("Since reset: 0000000.0 s")),
                                  sinceResetLabel->sizeHint().height());
    m_refresh.setInterval(RefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &DetailsWindow::refresh);
    connect(&m_axes, &QAbstractItemModel::modelReset, this, [this] { m_axesStale = true; });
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
    m_watch.setActive(true);
    refresh();
    m_refresh.start();
}

void DetailsWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Nobody looks: back to the main window's reading once per tick.
    m_refresh.stop();
    m_watch.setActive(false);
}

void DetailsWindow::refresh()
{
    m_watch.follow();
    present(m_watch.report());
}

void DetailsWindow::resetClicked()
{
    m_watch.reset();
    refresh();
}

void DetailsWindow::copyClicked()
{
    QGuiApplication::clipboard()->setText(ReportFormat::text(m_watch.report()));
}

void DetailsWindow::present(const DeviceReport &r)
{
    using ReportFormat::plain;
    const DeviceDescription &d = r.info.description;
    setText(statusLabel, r.present ? QStringLiteral("ID %1: %2").arg(r.id).arg(plain(d.name))
                                   : QStringLiteral("ID %1 holds no readable device.").arg(r.id));

    const DeviceIdentity identity = r.present ? DeviceIdentity::from(r) : DeviceIdentity();
    setText(nameValue, identity.name);
    setText(nodeValue, identity.node);
    setText(busValue, identity.bus);
    setText(idValue, identity.vendorProduct);
    setText(versionValue, identity.version);
    setText(physValue, identity.phys);
    setText(uniqValue, identity.uniq);
    setText(driverValue, identity.driver);
    setText(udevValue, identity.udev);

    setText(reportsPerSecondValue, r.present ? QString::number(r.reports.reportsPerSecond) : QString());
    setText(intervalP50Value, r.present ? ReportFormat::milliseconds(r.reports.intervalP50) : QString());
    setText(intervalP99Value, r.present ? ReportFormat::milliseconds(r.reports.intervalP99) : QString());
    setText(reportCountValue, r.present ? QString::number(r.reports.reports) : QString());
    setText(lostValue, r.present ? QString::number(r.reports.lost) : QString());
    setText(sinceResetLabel, r.present ? QStringLiteral("Since reset: %1 s").arg(r.seconds, 0, 'f', 1) : QString());

    // The table follows the model by itself; only its size is the window's.
    m_axes.setAxes(r.axes);
    if (m_axesStale) {
        fitAxes();
        m_axesStale = false;
    }

    std::vector<ButtonGrid::Cell> cells;
    cells.reserve(r.buttons.size());
    for (const DeviceReport::Button &b : r.buttons)
        cells.push_back({QString::fromStdString(b.name), b.figures.down, b.figures.presses, b.figures.shortPresses});
    const bool reshaped = cells.size() != buttonGrid->cells().size();
    buttonGrid->setCells(cells);
    if (reshaped)
        fitButtons();

    setText(notReadableLabel, r.unreadable.empty() ? QStringLiteral("none")
                                                   : ReportFormat::notReadableLines(r.unreadable).join(QLatin1Char('\n')));
}

void DetailsWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitButtons();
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

void DetailsWindow::fitButtons()
{
    // Every button shows without scrolling, up to a point: a scroll area
    // does not grow with what it holds, so it is told how tall that is.
    buttonsScroll->setMinimumHeight(buttonGrid->heightForWidth(buttonsScroll->viewport()->width(), MaxButtonRows));
}

#include "detailswindow.h"

#include "deviceidentity.h"
#include "reportformat.h"
#include "valuebardelegate.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>

namespace {

enum Column { Name, Value, Min, Max, Fuzz, Flat, Res, Lowest, Highest, Stddev, PeakToPeak, Jump, Events };

void setText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

DetailsWindow::DetailsWindow(DeviceTap &tap, QWidget *parent) : QWidget(parent), m_watch(tap)
{
    setupUi(this);
    // Figures change five times a second. Widgets of a fixed size, and
    // columns of a fixed width, take a new text without the whole window
    // being laid out again.
    axesTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    axesTable->setItemDelegateForColumn(Value, new ValueBarDelegate(axesTable));
    const QFontMetrics metrics(font());
    for (QLabel *label : {reportsPerSecondValue, intervalP50Value, intervalP99Value, reportCountValue, lostValue})
        label->setFixedSize(metrics.horizontalAdvance(QStringLiteral("00000000000.000 ms")), label->sizeHint().height());
    sinceResetLabel->setFixedSize(metrics.horizontalAdvance(QStringLiteral("Since reset: 0000000.0 s")),
                                  sinceResetLabel->sizeHint().height());
    m_refresh.setInterval(RefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &DetailsWindow::refresh);
    connect(&m_watch, &DeviceWatch::deviceChanged, this, [this] { m_layoutStale = true; });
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

    if (m_layoutStale) {
        rebuildAxes(r);
        m_layoutStale = false;
    }
    for (int row = 0; row < int(r.axes.size()) && row < axesTable->rowCount(); ++row) {
        const AxisStats::Figures &f = r.axes[std::size_t(row)].figures;
        QTableWidgetItem *value = axesTable->item(row, Value);
        if (value->data(ValueBarDelegate::ValueRole).toInt() != f.value || value->text().isEmpty()) {
            value->setData(ValueBarDelegate::ValueRole, f.value);
            value->setText(QString::number(f.value));
        }
        const QString cells[] = {QString::number(f.lowest), QString::number(f.highest),
                                 QString::number(f.stddev, 'f', 2), QString::number(f.peakToPeak),
                                 QString::number(f.largestJump), QString::number(f.eventsPerSecond)};
        for (int c = Lowest; c <= Events; ++c) {
            QTableWidgetItem *item = axesTable->item(row, c);
            if (item->text() != cells[c - Lowest])
                item->setText(cells[c - Lowest]);
        }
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

void DetailsWindow::fitButtons()
{
    // Every button shows without scrolling, up to a point: a scroll area
    // does not grow with what it holds, so it is told how tall that is.
    buttonsScroll->setMinimumHeight(buttonGrid->heightForWidth(buttonsScroll->viewport()->width(), MaxButtonRows));
}

void DetailsWindow::rebuildAxes(const DeviceReport &r)
{
    axesTable->setRowCount(int(r.axes.size()));
    for (int row = 0; row < int(r.axes.size()); ++row) {
        const DeviceReport::Axis &a = r.axes[std::size_t(row)];
        auto item = [&](int column, const QString &text) {
            auto *cell = new QTableWidgetItem(text);
            if (column != Name)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            axesTable->setItem(row, column, cell);
        };
        item(Name, QString::fromStdString(a.name));
        item(Min, QString::number(a.minimum));
        item(Max, QString::number(a.maximum));
        item(Fuzz, QString::number(a.fuzz));
        item(Flat, QString::number(a.flat));
        item(Res, QString::number(a.resolution));
        // The widest each figure can get, to size the columns once.
        const QString extreme = QString::number(a.minimum).size() > QString::number(a.maximum).size()
                                    ? QString::number(a.minimum)
                                    : QString::number(a.maximum);
        const QString span = QString::number(std::int64_t(a.maximum) - a.minimum);
        item(Lowest, extreme);
        item(Highest, extreme);
        item(Stddev, span + QStringLiteral(".00"));
        item(PeakToPeak, span);
        item(Jump, span);
        item(Events, QStringLiteral("00000"));
        // The raw value as a bar across the axis's range.
        item(Value, extreme);
        QTableWidgetItem *value = axesTable->item(row, Value);
        value->setData(ValueBarDelegate::MinimumRole, a.minimum);
        value->setData(ValueBarDelegate::MaximumRole, a.maximum);
        value->setData(ValueBarDelegate::ValueRole, a.figures.value);
    }
    axesTable->resizeColumnsToContents();
    // The figures show from the next refresh on.
    for (int row = 0; row < int(r.axes.size()); ++row)
        for (int c : {int(Value), int(Lowest), int(Highest), int(Stddev), int(PeakToPeak), int(Jump), int(Events)})
            axesTable->item(row, c)->setText(QString());
    // All rows show: the table is as tall as they are.
    const int height = axesTable->horizontalHeader()->height() + 2 * axesTable->frameWidth()
                       + axesTable->verticalHeader()->length();
    axesTable->setFixedHeight(height);
}

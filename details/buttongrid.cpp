/*
 * Paints a grid of button lamps, each with its name and two counts, under a row of headings.
 * setCells() repaints only the cells that changed, unless the names differ, when names are
 * measured and the layout is done again. The name width found by fitNames() sets the cell width,
 * from which columns, rows and every rectangle follow, so it has to be up to date before sizes are
 * asked for or anything is painted.
 */
#include "buttongrid.h"

#include "colours.h"

#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>

ButtonGrid::ButtonGrid(QWidget *parent) : QWidget(parent)
{
    // It paints all of itself, so a lamp that changes repaints nothing
    // behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes layouts ask heightForWidth(), since fewer columns need more rows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ButtonGrid::setCells(const std::vector<Cell> &cells)
{
    if (cells == m_cells)
        return;
    // Other buttons (another device) lay the grid out again.
    bool reshaped = cells.size() != m_cells.size();
    // Stops at the first different name; the sizes are equal here, so the index fits both lists.
    for (std::size_t i = 0; i < cells.size() && !reshaped; ++i)
        reshaped = cells[i].name != m_cells[i].name;
    // Otherwise only the cells that changed are repainted.
    for (std::size_t i = 0; i < cells.size() && !reshaped; ++i)
        if (!(cells[i] == m_cells[i]))
            update(cellRect(int(i)));
    // Stored after the comparison that needs the old cells. update() only schedules painting, so
    // paintEvent() already finds the new ones.
    m_cells = cells;
    if (reshaped) {
        // Comes before updateGeometry(), because the size hints depend on the name width.
        fitNames();
        updateGeometry();
        update();
    }
}

void ButtonGrid::fitNames()
{
    const QFontMetrics metrics = fontMetrics();
    // Rounded up: eliding compares the text's exact width, which the
    // whole-pixel advance may round down.
    const QFontMetricsF exact(font());
    qreal widest = 0;
    for (const Cell &c : m_cells)
        widest = std::max(widest, exact.horizontalAdvance(c.name));
    // Short names still get NameWidth, and names beyond MaxNameWidth lose their middle, so that a
    // number at the end stays readable.
    m_nameWidth = std::clamp(int(std::ceil(widest)), NameWidth, MaxNameWidth);
    m_shownNames.clear();
    for (const Cell &c : m_cells)
        m_shownNames.push_back(metrics.elidedText(c.name, Qt::ElideMiddle, m_nameWidth));
}

void ButtonGrid::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fitNames();
        updateGeometry();
        update();
    }
}

int ButtonGrid::rowHeight() const
{
    return std::max(LampSize, fontMetrics().height()) + 4;
}

int ButtonGrid::cellWidth() const
{
    // Margin, lamp, gap and name, then two counts with a gap before each, and two gaps to keep the
    // next column apart.
    return 2 + LampSize + Gap + m_nameWidth + 2 * (Gap + CountWidth) + 2 * Gap;
}

int ButtonGrid::columnsFor(int width) const
{
    // A width below one cell still gives one column, which also keeps the row counts from dividing
    // by 0.
    return std::max(1, width / cellWidth());
}

int ButtonGrid::columns() const
{
    return columnsFor(width());
}

int ButtonGrid::heightForWidth(int width) const
{
    const int cols = columnsFor(width);
    // Rounded up: 10 cells in 4 columns take (10 + 3) / 4 = 3 rows.
    const int rows = (int(m_cells.size()) + cols - 1) / cols;
    // One header row above the cells.
    return (rows + 1) * rowHeight();
}

QSize ButtonGrid::sizeHint() const
{
    const int cols = std::min<int>(4, std::max<int>(1, int(m_cells.size())));
    return {cols * cellWidth(), heightForWidth(cols * cellWidth())};
}

QSize ButtonGrid::minimumSizeHint() const
{
    // The header and one row: the rest depends on the width it gets.
    return {cellWidth(), 2 * rowHeight()};
}

QRect ButtonGrid::cellRect(int i) const
{
    const int cols = columns();
    // Down the columns first, so that neighbouring codes stay together.
    const int rows = (int(m_cells.size()) + cols - 1) / cols;
    // With 10 cells in 4 columns there are 3 rows, and cell 7 lands in column 2, row 1. An empty
    // grid has 0 rows, hence the test before dividing.
    const int col = rows ? i / rows : 0;
    const int row = rows ? i % rows : 0;
    return {col * cellWidth(), (row + 1) * rowHeight(), cellWidth(), rowHeight()};
}

QRect ButtonGrid::lampRect(int i) const
{
    const QRect cell = cellRect(i);
    return {cell.left() + 2, cell.top() + (cell.height() - LampSize) / 2, LampSize, LampSize};
}

QRect ButtonGrid::nameRect(int i) const
{
    const QRect cell = cellRect(i);
    return {cell.left() + 2 + LampSize + Gap, cell.top(), m_nameWidth, cell.height()};
}

QString ButtonGrid::shownName(int i) const
{
    // Matches m_cells by index: setCells() calls fitNames() whenever the number or the names
    // change.
    return m_shownNames[std::size_t(i)];
}

void ButtonGrid::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QPalette &pal = palette();
    // Qt does not clear the background of an opaque widget, so the area to repaint is filled
    // first.
    p.fillRect(event->rect(), pal.color(QPalette::Window));
    const int h = rowHeight();
    const int textLeft = 2 + LampSize + Gap;
    const int countsLeft = textLeft + m_nameWidth + Gap;
    // No more headings than cells, however wide the widget is.
    const int cols = std::min<int>(columns(), std::max<int>(1, int(m_cells.size())));

    // A lamp changing further down leaves the headings alone.
    if (event->rect().top() < h && !m_cells.empty()) {
        p.setPen(pal.color(QPalette::WindowText));
        for (int c = 0; c < cols; ++c) {
            const int x = c * cellWidth();
            p.drawText(QRect(x + textLeft, 0, m_nameWidth, h), Qt::AlignLeft | Qt::AlignVCenter, tr("Button"));
            p.drawText(QRect(x + countsLeft, 0, CountWidth, h), Qt::AlignRight | Qt::AlignVCenter, tr("Presses"));
            p.drawText(QRect(x + countsLeft + CountWidth + Gap, 0, CountWidth, h), Qt::AlignRight | Qt::AlignVCenter,
                       tr("Short"));
        }
    }

    for (int i = 0; i < int(m_cells.size()); ++i) {
        const QRect cell = cellRect(i);
        if (!cell.intersects(event->rect()))
            continue;
        const Cell &c = m_cells[std::size_t(i)];
        p.setPen(Colours::Black);
        p.setBrush(c.down ? Colours::Lime : Colours::Green);
        // One pixel smaller, as the outline is drawn a pixel beyond the rectangle on the right and
        // at the bottom and would otherwise leave the lamp's square.
        p.drawEllipse(lampRect(i).adjusted(0, 0, -1, -1));
        // Set again for each cell, so neither the lamp's black nor the maroon of a cell before
        // colours this text.
        p.setPen(pal.color(QPalette::WindowText));
        p.drawText(nameRect(i), Qt::AlignLeft | Qt::AlignVCenter, shownName(i));
        p.drawText(QRect(cell.left() + countsLeft, cell.top(), CountWidth, h), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(c.presses));
        // Short presses are what a worn switch shows: they stand out.
        if (c.shortPresses > 0)
            p.setPen(Colours::Maroon);
        p.drawText(QRect(cell.left() + countsLeft + CountWidth + Gap, cell.top(), CountWidth, h),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(c.shortPresses));
    }
}

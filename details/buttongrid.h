#pragma once

#include <QString>
#include <QWidget>

#include <vector>

// Every button of a device in columns: a lamp (lime while held, green
// otherwise), the kernel's name, the presses and the short presses since
// the last reset. As many columns as the width holds; the height follows.
class ButtonGrid : public QWidget
{
    Q_OBJECT

public:
    struct Cell {
        QString name;
        bool down = false;
        int presses = 0;
        int shortPresses = 0;
        bool operator==(const Cell &) const = default;
    };

    static constexpr int LampSize = 14;
    // The name column is as wide as the longest name, between these two;
    // a name wider still is cut in the middle, so that its end, which
    // tells BTN_TRIGGER_HAPPY1 from BTN_TRIGGER_HAPPY10, stays.
    static constexpr int NameWidth = 140;
    static constexpr int MaxNameWidth = 200;
    static constexpr int CountWidth = 46;
    static constexpr int Gap = 6;

    explicit ButtonGrid(QWidget *parent = nullptr);

    // Repaints only when something changed.
    void setCells(const std::vector<Cell> &cells);
    const std::vector<Cell> &cells() const { return m_cells; }

    int columns() const;
    // Lamp, name, presses, short presses and a gap before the next column.
    int cellWidth() const;
    // Where cell i's lamp is drawn.
    QRect lampRect(int i) const;
    // Where cell i's name is drawn, and the text drawn there.
    QRect nameRect(int i) const;
    QString shownName(int i) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The name column's width and the names as shown, worked out when
    // the names or the font change, not on every paint.
    void fitNames();
    int columnsFor(int width) const;
    int rowHeight() const;
    QRect cellRect(int i) const;

    std::vector<Cell> m_cells;
    std::vector<QString> m_shownNames;
    int m_nameWidth = NameWidth;
};

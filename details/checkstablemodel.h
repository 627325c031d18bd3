#pragma once

#include "checksformat.h"

#include <QAbstractTableModel>

#include <vector>

// The checks of the details window as a table: one row per check (the
// lines of ChecksFormat, which the text report prints too): what is
// checked, the verdict in words with its colour as a swatch, the figure
// behind it (each number's unit held to it, so that a wrapped figure
// never starts a line with one) and, while not yet, what to do next. A newer set of lines
// tells the views only the rows it changed; another number of checks
// resets the model.
class ChecksTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { CheckColumn, VerdictColumn, FigureColumn, NextStepColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setLines(std::vector<ChecksFormat::Line> lines);
    const std::vector<ChecksFormat::Line> &lines() const { return m_lines; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<ChecksFormat::Line> m_lines;
};

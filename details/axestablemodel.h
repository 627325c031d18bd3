#pragma once

#include "detailssnapshot.h"

#include <QAbstractTableModel>

#include <vector>

// The axes of the device details as a table: one row per axis in the
// kernel's order, the columns of the text report, which takes its
// captions and cells from here too. Each newer snapshot tells the views
// only the cells it changed; other axes (another device) reset the model.
//
// Besides its text, every cell answers FigureDelegate::WidestTextRole
// with the widest text it can take within its axis's range, to size the
// columns once; the value cell answers ValueBarDelegate's roles.
class AxesTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        Name, Value, Min, Max, Fuzz, Flat, Res, Lowest, Highest, Stddev, PeakToPeak, Jump, Events, ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    void setAxes(const std::vector<DetailsSnapshot::Axis> &axes);

    static QString caption(int column);
    static QString text(const DetailsSnapshot::Axis &axis, int column);
    static QString widestText(const DetailsSnapshot::Axis &axis, int column);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<DetailsSnapshot::Axis> m_axes;
};

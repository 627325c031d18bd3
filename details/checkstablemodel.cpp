#include "checkstablemodel.h"

namespace {

bool sameLine(const ChecksFormat::Line &a, const ChecksFormat::Line &b)
{
    return a.check == b.check && a.verdict == b.verdict && a.figure == b.figure && a.nextStep == b.nextStep;
}

} // namespace

void ChecksTableModel::setLines(std::vector<ChecksFormat::Line> lines)
{
    if (lines.size() != m_lines.size()) {
        beginResetModel();
        m_lines = std::move(lines);
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (sameLine(lines[i], m_lines[i]))
            continue;
        m_lines[i] = std::move(lines[i]);
        emit dataChanged(index(int(i), 0), index(int(i), ColumnCount - 1));
    }
}

int ChecksTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int ChecksTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ChecksTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_lines.size()))
        return {};
    const ChecksFormat::Line &line = m_lines[std::size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case CheckColumn:
            return line.check;
        case VerdictColumn:
            return ChecksFormat::verdictText(line.verdict);
        case FigureColumn:
            return line.figure;
        case NextStepColumn:
            return line.nextStep;
        }
    } else if (role == Qt::DecorationRole && index.column() == VerdictColumn) {
        return ChecksFormat::verdictColour(line.verdict);
    } else if (role == Qt::ToolTipRole && index.column() == FigureColumn) {
        // The whole of a figure cut short by its column.
        return line.figure;
    } else if (role == Qt::ToolTipRole && index.column() == NextStepColumn) {
        return line.nextStep;
    }
    return {};
}

QVariant ChecksTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case CheckColumn:
        return QStringLiteral("Check");
    case VerdictColumn:
        return QStringLiteral("Verdict");
    case FigureColumn:
        return QStringLiteral("Figure");
    case NextStepColumn:
        return QStringLiteral("Next step");
    }
    return {};
}

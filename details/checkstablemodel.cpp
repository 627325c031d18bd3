/*
 * Holds the latest check lines and serves them to views cell by cell, making verdict words and
 * colours only when asked. A new set with the same number of lines is compared field by field and
 * updated in place; another number replaces everything through a model reset. ChecksTableView fits
 * its columns on a reset but only measures the row again on a changed cell, so the signal chosen
 * here decides how much layout follows.
 */
#include "checkstablemodel.h"

#include <QRegularExpression>

namespace {

// A figure as the table wraps it: a number and its unit stay on one line.
QString keptWithUnits(QString figure)
{
    // Lookbehind and lookahead leave just the space in the match, so the number and unit stay as
    // they are: "2.1 % at 45°" gets a no-break space before the % and can still wrap after it.
    static const QRegularExpression beforeUnit(QStringLiteral("(?<=\\d) (?=(?:%|ms|µs|Hz)(?!\\w))"));
    return figure.replace(beforeUnit, QString(QChar::Nbsp));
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
    // Figures change at every refresh while a control moves; only the
    // cells that did are painted again.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ChecksFormat::Line &now = m_lines[i];
        const ChecksFormat::Line &next = lines[i];
        const int row = int(i);
        if (next.check != now.check) {
            now.check = next.check;
            emit dataChanged(index(row, CheckColumn), index(row, CheckColumn));
        }
        // Stored before the signal, since a view may call data() while handling it. The signal
        // names no roles, so views take both the text and the colour swatch as changed.
        if (next.verdict != now.verdict) {
            now.verdict = next.verdict;
            emit dataChanged(index(row, VerdictColumn), index(row, VerdictColumn));
        }
        if (next.figure != now.figure) {
            now.figure = next.figure;
            emit dataChanged(index(row, FigureColumn), index(row, FigureColumn));
        }
        if (next.nextStep != now.nextStep) {
            now.nextStep = next.nextStep;
            emit dataChanged(index(row, NextStepColumn), index(row, NextStepColumn));
        }
    }
}

int ChecksTableModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, so a valid parent has no rows.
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
            return keptWithUnits(line.figure);
        case NextStepColumn:
            return line.nextStep;
        }
    } else if (role == Qt::DecorationRole && index.column() == VerdictColumn) {
        return ChecksFormat::verdictColour(line.verdict);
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

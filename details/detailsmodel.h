#pragma once

#include "axestablemodel.h"
#include "buttongrid.h"
#include "checkresults.h"
#include "checkstablemodel.h"
#include "deviceidentity.h"

#include <QString>

#include <optional>
#include <vector>

struct DetailsSnapshot;

// What the details window shows, made from one DetailsSnapshot after
// another: the texts of its labels, the cells of its button grid and the
// axes as a table model. Without a device every text is empty, bar the
// status line and the unreadable nodes.
class DetailsModel
{
public:
    struct Reports {
        QString perSecond;
        QString intervalP50;
        QString intervalP99;
        QString count;
        QString lost;
        QString pauses;
        QString longestPause;
        QString clockSteps;
    };

    void update(const DetailsSnapshot &snapshot);

    const QString &status() const { return m_status; }
    const DeviceIdentity &identity() const { return m_identity; }
    const Reports &reports() const { return m_reports; }
    const QString &sinceReset() const { return m_sinceReset; }
    const std::vector<ButtonGrid::Cell> &buttons() const { return m_buttons; }
    // The unreadable nodes one per line, each with its fix; "none".
    const QString &notReadable() const { return m_notReadable; }
    AxesTableModel &axes() { return m_axes; }
    // One row per check while the checks are wanted; none otherwise.
    ChecksTableModel &checks() { return m_checks; }
    // The polling check's figures, histogram included; absent without
    // checks.
    const std::optional<PollingResult> &polling() const { return m_polling; }

private:
    QString m_status;
    DeviceIdentity m_identity;
    Reports m_reports;
    QString m_sinceReset;
    std::vector<ButtonGrid::Cell> m_buttons;
    QString m_notReadable;
    AxesTableModel m_axes;
    ChecksTableModel m_checks;
    std::optional<PollingResult> m_polling;
};

#include "samplingtick.h"

#include "buttonlamps.h"
#include "devicetext.h"
#include "joystickrecords.h"
#include "monitortext.h"
#include "povindicator.h"
#include "stripchart.h"

#include <QLabel>

#include <cstring>

void setStatus(QLabel *status, const QString &text)
{
    status->setText(text);
    status->setToolTip(text);
    status->adjustSize(); // the label sizes itself to its caption
}

void runSamplingTick(JoystickRecords &records, std::uint32_t id, const MonitorDisplays &d)
{
    // The tick reads; the queries after it only tell what the read brought
    // (a failed read included).
    records.read(id);
    JoystickCapabilities caps{};
    if (records.capabilities(id, &caps) != JoystickStatus::Ok) {
        setStatus(d.status, MonitorText::StatusBad);
        d.lamps->hideAll();
        d.chart->clearAndPresent();
        return;
    }
    // The name ends at the first NUL or fills all 32 bytes. The device chose
    // it: shown as plain text, whatever it holds.
    const QString name = QString::fromStdString(
        DeviceText::printable({caps.name, strnlen(caps.name, sizeof caps.name)}));
    setStatus(d.status, MonitorText::statusOk(name));

    JoystickPosition position{};
    if (records.position(id, &position) != JoystickStatus::Ok) {
        d.lamps->faceAll();
        setStatus(d.status, MonitorText::StatusUnreadable);
        d.chart->clearAndPresent();
        return;
    }

    d.chart->drawPromptIfDue();
    d.lamps->showButtons(caps.buttonCount, position.buttons);
    d.chart->drawSegment(caps, position);
    d.pov->setDirection(position.pov);
    d.chart->scrollAndPresent();
}

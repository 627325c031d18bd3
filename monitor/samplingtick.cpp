#include "samplingtick.h"

#include "bitmap.h"
#include "buttonlamps.h"
#include "devicetext.h"
#include "imageview.h"
#include "joystickservice.h"
#include "povindicator.h"
#include "stripchart.h"
#include "tracememory.h"

#include <QLabel>

#include <cstring>

void setStatus(QLabel *status, const QString &text)
{
    status->setText(text);
    status->setToolTip(text);
    status->adjustSize(); // the label sizes itself to its caption
}

void runSamplingTick(JoystickService &service, std::uint32_t id, const MonitorDisplays &d)
{
    JOYCAPSA caps{};
    if (service.joyGetDevCapsA(id, &caps, sizeof caps) != JOYERR_NOERROR) {
        setStatus(d.status, QStringLiteral("Status : BAD"));
        d.lamps->hideAll();
        StripChart::clearAndPresent(*d.chart, *d.chartView);
        return;
    }
    // The name ends at the first NUL or fills all 32 bytes. The device chose
    // it: shown as plain text, whatever it holds.
    const QString name = QString::fromStdString(
        DeviceText::printable({caps.szPname, strnlen(caps.szPname, sizeof caps.szPname)}));
    setStatus(d.status, QStringLiteral("Status : OK, Name : [") + name + QLatin1Char(']'));

    JOYINFOEX info{};
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNALL;
    if (service.joyGetPosEx(id, &info) != JOYERR_NOERROR) {
        d.lamps->faceAll();
        setStatus(d.status, QStringLiteral("UNABLE TO QUERRY DATA!"));
        StripChart::clearAndPresent(*d.chart, *d.chartView);
        return;
    }

    StripChart::drawPromptIfDue(*d.chart, *d.trace);
    d.lamps->showButtons(caps.wNumButtons, info.dwButtons);
    StripChart::drawSegment(*d.chart, caps, info, *d.trace);
    PovIndicator::drawIfMoved(*d.povView, info.dwPOV, *d.povShown);
    StripChart::scrollAndPresent(*d.chart, *d.chartView);
}

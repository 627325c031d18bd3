/*
 * Lays out a row of lamps and colours them from a button mask. create() must run first, as the
 * other methods dereference pointers that start out null.
 */
#include "buttonlamps.h"

#include "colours.h"
#include "lamp.h"
#include "monitortext.h"

#include <QString>

void ButtonLamps::create(QWidget *buttonsBox)
{
    for (int i = 1; i <= Count; ++i) {
        auto *lamp = new Lamp(buttonsBox);
        // Lamps are 20 pixels wide at a pitch of 24, leaving gaps of 4: lamp 1 starts at 10, lamp
        // 16 at 370.
        lamp->setGeometry(24 * (i - 1) + 10, 20, 20, 20);
        lamp->setToolTip(MonitorText::buttonHint(i));
        m_lamps[i - 1] = lamp;
    }
}

void ButtonLamps::hideAll()
{
    for (Lamp *lamp : m_lamps)
        lamp->hide();
}

void ButtonLamps::faceAll()
{
    for (Lamp *lamp : m_lamps)
        lamp->setBrushColor(Colours::buttonFace(*lamp));
}

void ButtonLamps::showButtons(std::uint32_t numButtons, std::uint32_t buttons)
{
    for (int i = 1; i <= Count; ++i) {
        Lamp *lamp = (*this)[i];
        if (std::uint32_t(i) > numButtons) {
            lamp->hide();
            continue;
        }
        lamp->show();
        // A mask of 5 lights lamps 1 and 3.
        const QColor wanted = (buttons >> (i - 1)) & 1 ? Colours::Lime : Colours::Green;
        // Assigning an unchanged colour would repaint the lamp for nothing.
        if (lamp->brushColor() != wanted)
            lamp->setBrushColor(wanted);
    }
}

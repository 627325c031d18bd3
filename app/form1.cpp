#include "form1.h"

#include "aboutbox.h"
#include "bitmap.h"
#include "detailswindow.h"
#include "errorreport.h"
#include "joystickservice.h"
#include "samplingtick.h"
#include "stripchart.h"

#include "windowplacement.h"

#include <QLayout>

#include <algorithm>
#include <limits>

TForm1::TForm1(JoystickService &service, DeviceTap *tap, QWidget *parent)
    : QMainWindow(parent), m_service(service), m_tap(tap)
{
    setupUi(this);
    // Lamps, traces, legend and the white chart are designed for a light
    // face, so the window, its menus included, keeps the style's light
    // standard palette whatever the desktop's theme; other windows follow
    // the desktop. Set on every widget: the window's style sheet keeps a
    // palette from passing down to the widgets it styles.
    const QPalette light = style()->standardPalette();
    setPalette(light);
    for (QWidget *widget : findChildren<QWidget *>())
        widget->setPalette(light);
    DeviceDetails1->setEnabled(m_tap != nullptr);
    // The window keeps the size of its menu and fixed-size client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Labels take the size of their captions, so none is clipped whatever
    // the font measures.
    for (QLabel *label : {Label2, Label3, Label4, Label5, Label6})
        label->adjustSize();

    // A timer is no widget, so it cannot live in the form file.
    Timer1.setInterval(40);
    Timer1.setTimerType(Qt::PreciseTimer);
    connect(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    FormCreate();
}

TForm1::~TForm1()
{
    FormDestroy();
}

void TForm1::FormCreate()
{
    fillDeviceList();
    Lamps.create(ButtonsBox);
    ChartBmp = StripChart::prepare(*Image1);
    Trace.reset();
    Timer1.start();
}

void TForm1::FormDestroy()
{
    ChartBmp.reset();
}

void TForm1::fillDeviceList()
{
    // IDs beyond 65535 cannot be listed; the count is kept as 16 bits.
    NumDevs = static_cast<std::uint16_t>(
        std::min<std::uint32_t>(m_service.joyGetNumDevs(), std::numeric_limits<std::uint16_t>::max()));
    QStringList ids;
    ids.reserve(NumDevs + 1);
    for (int id = 0; id <= NumDevs; ++id)
        ids << QString::number(id);
    JIDCB->addItems(ids);
    JIDCB->setCurrentIndex(0);
}

void TForm1::Timer1Timer()
{
    ErrorReport::guard([this] {
        const std::uint32_t id = JIDCB->currentText().toUInt();
        runSamplingTick(m_service, id,
                        {Label2, &Lamps, ChartBmp.get(), Image1, Image2, &PovShown, &Trace});
    });
}

void TForm1::JIDCBChange()
{
    Lamps.hideAll();
    Trace.reset();
}

void TForm1::DeviceDetails1Click()
{
    if (!m_tap)
        return;
    if (!DetailsForm) {
        DetailsForm = new DetailsWindow(*m_tap, this);
        connect(JIDCB, &QComboBox::currentIndexChanged, DetailsForm,
                [this] { DetailsForm->setId(JIDCB->currentText().toUInt()); });
    }
    DetailsForm->setId(JIDCB->currentText().toUInt());
    DetailsForm->show();
    DetailsForm->raise();
    DetailsForm->activateWindow();
}

void TForm1::Quit1Click()
{
    close();
}

void TForm1::About1Click()
{
    // Each command makes a fresh box; the closed ones stay with the window
    // until the program ends. The result does not matter.
    AboutForm = new TAboutBox(this);
    AboutForm->exec();
}

void TForm1::setVisible(bool visible)
{
    if (visible && !m_centred) {
        m_centred = true;
        WindowPlacement::centreOnScreen(*this);
    }
    QMainWindow::setVisible(visible);
}

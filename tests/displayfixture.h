#pragma once

#include "errorbox.h"
#include "mainwindow.h"
#include "povindicator.h"
#include "scriptedjoysticks.h"
#include "stripchart.h"

#include <QMessageBox>
#include <QSet>

#include <memory>

// A main window over a scripted joystick, ticked by hand: the timer never
// gets to run, because the tests never return to the event loop.
struct DisplayFixture {
    ScriptedJoysticks joysticks;
    std::unique_ptr<MainWindow> mainWindow = std::make_unique<MainWindow>(joysticks, joysticks);

    void tick() { mainWindow->tick(); }

    StripChart &stripChart() const { return *mainWindow->stripChart(); }
    PovIndicator &povIndicator() const { return *mainWindow->povIndicator(); }
    const TraceMemory &trace() const { return stripChart().trace(); }

    QImage chart() const { return stripChart().offscreen().image().copy(); }
    QImage screen() const { return stripChart().picture().image().copy(); }
    QImage pov() const { return povIndicator().picture().image().copy(); }

    // The open error report's text, closing it ("" when none is open).
    static QString takeReport()
    {
        QMessageBox *box = ErrorBox::openBox();
        if (!box)
            return QString();
        const QString text = box->text();
        delete box;
        return text;
    }
};

inline QRgb pixelAt(const QImage &image, int x, int y)
{
    return image.pixel(x, y) & 0xffffff;
}

inline QRgb rgbOf(const QColor &colour)
{
    return colour.rgb() & 0xffffff;
}

// Every colour the image holds.
inline QSet<QRgb> coloursIn(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(pixelAt(image, x, y));
    return colours;
}

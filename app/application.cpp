#include "application.h"

#include <QApplication>
#include <QHelpEvent>
#include <QIcon>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace {

// Hints appear after the show delay.
class HintStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return HintShowDelayMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Hints disappear after the hide delay, whatever their length (Qt's own
// time grows with the text). They are plain text: QToolTip takes a text
// that looks like markup for rich text, so such a text goes to it escaped.
class HintTimer : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->toolTip().isEmpty())
            return false;
        auto *help = static_cast<QHelpEvent *>(event);
        QString text = widget->toolTip();
        if (Qt::mightBeRichText(text))
            text = Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
        QToolTip::showText(help->globalPos(), text, widget, QRect(), HintHideDelayMs);
        return true;
    }
};

} // namespace

void setApplicationIdentity()
{
    // The title captions the main window and the error reports. Only the
    // name is set: Qt would append a display name to every other window's
    // title ("About — Quivermark").
    QCoreApplication::setApplicationName(QStringLiteral("Quivermark"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
}

void setUpApplication(QApplication &app)
{
    setApplicationIdentity();
    // Lets desktops match the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quivermark.Quivermark"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/mainicon.png")));
    // One style everywhere, so the window measures the same on every desktop.
    QApplication::setStyle(new HintStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    app.installEventFilter(new HintTimer(&app));
}

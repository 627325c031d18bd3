#pragma once

#include <QString>

// What the main window says while it runs, word for word as its user reads
// it, typos included. The captions it is laid out with are in
// mainwindow.ui, the About text in aboutbox.ui.
namespace MonitorText {

inline QString statusOk(const QString &name)
{
    return QStringLiteral("Status : OK, Name : [") + name + QLatin1Char(']');
}
inline const QString StatusBad = QStringLiteral("Status : BAD");
inline const QString StatusUnreadable = QStringLiteral("UNABLE TO QUERRY DATA!");

// Written on the chart until every axis has been read once.
inline const QString StartPrompt = QStringLiteral("Move Joystick once to initialize it!");

// The hint of lamp i.
inline QString buttonHint(int i)
{
    return QStringLiteral("Button %1").arg(i);
}

// The error report of a failed checked operation (a full stop follows).
inline constexpr const char *IntegerOverflow = "Integer overflow";
inline constexpr const char *RangeCheck = "Range check error";
inline constexpr const char *ZeroDivide = "Floating point division by zero";
inline constexpr const char *InvalidOp = "Invalid floating point operation";
inline constexpr const char *UnknownFailure = "Unknown failure";

} // namespace MonitorText

#pragma once

class QApplication;

// The program's name and version, for the window titles, the error reports
// and --version. Needs no application object.
void setApplicationIdentity();

// Application-wide settings that the program and the widget tests share:
// the identity, the style, the hint timing and the icon.
void setUpApplication(QApplication &app);

// Hint timing: shown after the pointer rests this long, hidden after this.
inline constexpr int HintShowDelayMs = 500;
inline constexpr int HintHideDelayMs = 2500;

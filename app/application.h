#pragma once

class QApplication;

// Application-wide settings that the program and the widget tests share:
// the title, the style, the hint timing and the icon.
void setUpApplication(QApplication &app);

// Hint timing: shown after the pointer rests this long, hidden after this.
inline constexpr int HintShowDelayMs = 500;
inline constexpr int HintHideDelayMs = 2500;

#pragma once

#include <functional>

class QMessageBox;

// The application's error box: an event handler run through guard() ends
// at the first failure it meets, and the failure's message is shown in a
// message box with the error icon and one OK button, captioned with the
// application title. The box does not block the event loop, so the monitor
// keeps ticking behind it.
//
// Reports never pile up: while one is open, further failures still end their
// handlers but are dropped unreported; once it is closed the next failure is
// reported again.
namespace ErrorBox {

void guard(const std::function<void()> &handler);

// The report now open, or nullptr.
QMessageBox *openBox();

} // namespace ErrorBox

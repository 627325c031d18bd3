/*
 * Runs a handler and turns a std::exception it throws into a message box tracked by one shared
 * pointer.
 */
#include "errorbox.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>

#include <exception>

namespace ErrorBox {
namespace {

// Becomes null by itself when the closed box is deleted, which WA_DeleteOnClose brings about, so
// show() can open another.
QPointer<QMessageBox> s_open;

void show(const char *message)
{
    if (s_open)
        return;
    auto *box = new QMessageBox(QMessageBox::Critical, QGuiApplication::applicationName(),
                                QString::fromUtf8(message) + QLatin1Char('.'), QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    s_open = box;
}

} // namespace

void guard(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &e) {
        show(e.what());
    }
}

QMessageBox *openBox()
{
    return s_open;
}

} // namespace ErrorBox

#include "displaycheck.h"

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

// An X server resets when its last client leaves and turns connections
// away while it does (Xvfb does by default), so a display checked by
// connecting and leaving at once could refuse the window a moment later.
// The checking connection stays until the window's own is made.
xcb_connection_t *s_held = nullptr;

bool xDisplayOpens(const QString &name)
{
    xcb_connection_t *connection = xcb_connect(name.toLocal8Bit().constData(), nullptr);
    const bool ok = xcb_connection_has_error(connection) == 0;
    if (ok && !s_held) {
        s_held = connection;
        return true;
    }
    // Frees the connection whether or not it failed.
    xcb_disconnect(connection);
    return ok;
}

bool waylandSocketAnswers(const QString &path)
{
    const QByteArray bytes = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (bytes.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// The value after the last "-name VALUE" (or "--name VALUE"), read as Qt
// reads its own options.
QString qtOption(const QStringList &arguments, const QString &name)
{
    QString value;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString arg = arguments[i];
        if (arg.startsWith(QLatin1String("--")))
            arg.remove(0, 1);
        if (arg == QLatin1Char('-') + name && i + 1 < arguments.size())
            value = arguments[++i];
    }
    return value;
}

} // namespace

void DisplayCheck::letGo()
{
    if (s_held)
        xcb_disconnect(s_held);
    s_held = nullptr;
}

DisplayCheck::System DisplayCheck::System::real()
{
    System system;
    system.variable = [](const char *name) { return qEnvironmentVariable(name); };
    system.answers = [](Server server, const QString &display) {
        return server == Server::X11 ? xDisplayOpens(display) : waylandSocketAnswers(display);
    };
    return system;
}

QString DisplayCheck::missing(const QStringList &arguments, const System &system)
{
    QString platforms = qtOption(arguments, QStringLiteral("platform"));
    if (platforms.isEmpty())
        platforms = system.variable("QT_QPA_PLATFORM");
    if (platforms.isEmpty()) {
        const bool wayland = !system.variable("WAYLAND_DISPLAY").isEmpty()
                             || system.variable("XDG_SESSION_TYPE") == QLatin1String("wayland");
        platforms = wayland ? QStringLiteral("wayland;xcb") : QStringLiteral("xcb");
    }

    QStringList reasons;
    const QStringList tried = platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &entry : tried) {
        // "name:arguments"
        const QString name = entry.section(QLatin1Char(':'), 0, 0).toLower();
        QString reason;
        if (name == QLatin1String("xcb")) {
            QString display = qtOption(arguments, QStringLiteral("display"));
            if (display.isEmpty())
                display = system.variable("DISPLAY");
            if (display.isEmpty())
                reason = QStringLiteral("DISPLAY is not set");
            else if (!system.answers(Server::X11, display))
                reason = QStringLiteral("the X display \"%1\" cannot be opened").arg(display);
        } else if (name.startsWith(QLatin1String("wayland"))) {
            if (!system.variable("WAYLAND_SOCKET").isEmpty())
                return QString(); // a connection handed over by whoever started us
            const QString display = system.variable("WAYLAND_DISPLAY");
            const QString socket = display.isEmpty() ? QStringLiteral("wayland-0") : display;
            const QString runtime = system.variable("XDG_RUNTIME_DIR");
            const bool found = socket.startsWith(QLatin1Char('/'))
                                   ? system.answers(Server::Wayland, socket)
                                   : !runtime.isEmpty() && system.answers(Server::Wayland, runtime + '/' + socket);
            if (found)
                return QString();
            reason = display.isEmpty() ? QStringLiteral("WAYLAND_DISPLAY is not set")
                                       : QStringLiteral("the Wayland display \"%1\" cannot be opened").arg(display);
        } else {
            // Needs no display server, or one this check does not know.
            return QString();
        }
        if (reason.isEmpty())
            return QString();
        if (!reasons.contains(reason))
            reasons << reason;
    }
    return reasons.join(QStringLiteral(", and "));
}

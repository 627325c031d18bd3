#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Whether the window will find a display, told before QApplication exists.
// Qt answers a missing display with abort() and "Reinstalling the
// application may fix this problem", which helps nobody who started the
// program from a console or over ssh.
//
// It follows QGuiApplication's own choice of platform: -platform, else
// QT_QPA_PLATFORM (a list such as "wayland;xcb" is tried in order), else
// wayland when WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is "wayland",
// then xcb. xcb needs an X display that can be opened (-display, else
// DISPLAY), wayland a compositor's socket (WAYLAND_DISPLAY, by default
// wayland-0, in XDG_RUNTIME_DIR; or one handed over in WAYLAND_SOCKET).
// Every other platform (offscreen, eglfs, linuxfb, vnc, ...) needs no
// display server and is left to Qt. Asking the server itself, rather than
// only looking at the variables, also catches a DISPLAY left over from a
// session that has ended.
class DisplayCheck
{
public:
    enum class Server { X11, Wayland };

    // What the check asks of the system; the tests set their own.
    struct System {
        // An environment variable's value, empty when unset.
        std::function<QString(const char *name)> variable;
        // Whether the display can be opened: an X display name, or the path
        // of a Wayland socket.
        std::function<bool(Server server, const QString &display)> answers;

        static System real();
    };

    // Why no platform Qt would try can have a display, in a few words
    // ("DISPLAY is not set"); empty when one can, or when that is for Qt to
    // find out. arguments as the program got them, the program first.
    static QString missing(const QStringList &arguments, const System &system);

    // Closes the connection a real check keeps open to the X display it
    // found, once the window's own connection exists.
    static void letGo();
};

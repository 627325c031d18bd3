/*
 * Asks the X11 window manager for a window's frame over Qt's own xcb connection. estimate gives up
 * early unless the platform is xcb and the root window lists the request as supported; then it
 * sends the message and polls the window's property until four values appear or time runs out. The
 * wait blocks the calling thread without running its event loop.
 */
#include "frameextents.h"

#include <QGuiApplication>
#include <QThread>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#endif

namespace FrameExtents {

#if QT_CONFIG(xcb)
namespace {

// xcb hands out replies allocated with malloc, which the caller must free.
struct Free {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, Free>;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    // The false lets the server create a name it does not know yet, so XCB_ATOM_NONE is what a
    // failed request gives.
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, false, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a property, or nothing when it is not set.
std::vector<std::uint32_t> values(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    // The length counts 32-bit units: at most 4096 values are read, and a longer list is cut.
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, false, window, property, type, 0, 4096), nullptr));
    // An unset property comes back with type none and format 0, and so fails this test.
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
    return {data, data + xcb_get_property_value_length(reply.get()) / 4};
}

} // namespace
#endif

std::optional<QMargins> estimate(QWindow &window, std::chrono::milliseconds patience)
{
#if QT_CONFIG(xcb)
    // Other platforms may offer the interface too (offscreen does) without
    // a window manager behind it.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return {};
    const auto id = static_cast<xcb_window_t>(window.winId());
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr));
    if (!tree)
        return {};
    const xcb_window_t root = tree->root;
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    // Only a window manager that says it answers is asked; otherwise no
    // answer would ever come.
    const std::vector<std::uint32_t> supported = values(c, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    if (request == XCB_ATOM_NONE || std::find(supported.begin(), supported.end(), request) == supported.end())
        return {};

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    // Goes to the root window with the masks a window manager listens on, not to the window
    // itself.
    xcb_send_event(c, false, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);

    // Each look is a round trip; the answer usually takes one or two.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const std::vector<std::uint32_t> ltrb = values(c, id, extents, XCB_ATOM_CARDINAL);
        // The property's order is left, right, top, bottom, while QMargins takes left, top, right,
        // bottom: 1, 1, 24, 5 becomes QMargins(1, 24, 1, 5).
        if (ltrb.size() == 4)
            return QMargins(int(ltrb[0]), int(ltrb[2]), int(ltrb[1]), int(ltrb[3]));
        // Tested after the look, so that even a patience of zero reads the property once.
        if (std::chrono::steady_clock::now() >= deadline)
            return {};
        QThread::msleep(2);
    }
#else
    Q_UNUSED(window);
    Q_UNUSED(patience);
    return {};
#endif
}

} // namespace FrameExtents

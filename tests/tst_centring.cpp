// The main window and the About box open centred as a whole, frame and
// title bar included, and their frames never move once mapped: watched
// from the X server's side, on a display with a window manager
// (with_window_manager.sh runs this under Xvfb and openbox).
#include "aboutbox.h"
#include "application.h"
#include "form1.h"
#include "scriptedjoystickservice.h"

#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;
struct Disconnect {
    void operator()(xcb_connection_t *c) const { xcb_disconnect(c); }
};

// A connection of its own that hears every window on the screen being
// created, mapped, moved and reparented.
class ScreenWatch
{
public:
    ScreenWatch() : m_c(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_c.get()))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c.get())).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c.get(), m_root, XCB_CW_EVENT_MASK, &mask);
        sync();
    }
    bool ok() const { return m_root != XCB_WINDOW_NONE; }
    xcb_window_t root() const { return m_root; }

    // Waits for the server to have handled everything asked so far.
    void sync()
    {
        Reply<xcb_get_input_focus_reply_t>(
            xcb_get_input_focus_reply(m_c.get(), xcb_get_input_focus(m_c.get()), nullptr));
    }

    // The top-level window holding window: its frame, under a window
    // manager.
    xcb_window_t topLevel(xcb_window_t window)
    {
        for (;;) {
            const Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(m_c.get(), xcb_query_tree(m_c.get(), window), nullptr));
            if (!tree || tree->parent == m_root || tree->parent == XCB_WINDOW_NONE)
                return window;
            window = tree->parent;
        }
    }

    QRect geometry(xcb_window_t window)
    {
        const Reply<xcb_get_geometry_reply_t> g(
            xcb_get_geometry_reply(m_c.get(), xcb_get_geometry(m_c.get(), window), nullptr));
        if (!g)
            return {};
        const Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
            m_c.get(), xcb_translate_coordinates(m_c.get(), window, m_root, 0, 0), nullptr));
        return QRect(at ? at->dst_x - g->border_width : g->x, at ? at->dst_y - g->border_width : g->y,
                     g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    }

    // Where window was each time it moved while mapped, from the events
    // heard so far.
    QList<QPoint> movesWhileMapped(xcb_window_t window)
    {
        sync();
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_c.get())) {
            m_events.push_back(Reply<xcb_generic_event_t>(event));
        }
        QList<QPoint> moves;
        bool mapped = false;
        QPoint at;
        for (const auto &event : m_events) {
            switch (event->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY: {
                auto *e = reinterpret_cast<xcb_create_notify_event_t *>(event.get());
                if (e->window == window)
                    at = QPoint(e->x, e->y);
                break;
            }
            case XCB_MAP_NOTIFY:
                if (reinterpret_cast<xcb_map_notify_event_t *>(event.get())->window == window)
                    mapped = true;
                break;
            case XCB_UNMAP_NOTIFY:
                if (reinterpret_cast<xcb_unmap_notify_event_t *>(event.get())->window == window)
                    mapped = false;
                break;
            case XCB_CONFIGURE_NOTIFY: {
                auto *e = reinterpret_cast<xcb_configure_notify_event_t *>(event.get());
                if (e->window != window || QPoint(e->x, e->y) == at)
                    break;
                at = QPoint(e->x, e->y);
                if (mapped)
                    moves << at;
                break;
            }
            }
        }
        return moves;
    }

private:
    std::unique_ptr<xcb_connection_t, Disconnect> m_c;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    std::vector<Reply<xcb_generic_event_t>> m_events;
};

} // namespace

class TestCentring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensCentredInPlace_data();
    void opensCentredInPlace();
};

void TestCentring::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display with a window manager (tests/with_window_manager.sh)");
}

void TestCentring::opensCentredInPlace_data()
{
    QTest::addColumn<bool>("about");
    QTest::newRow("main window") << false;
    QTest::newRow("About box over the main window") << true;
}

void TestCentring::opensCentredInPlace()
{
    QFETCH(bool, about);
    ScriptedJoystickService service;
    TForm1 form(service);
    std::unique_ptr<AboutBox> box;
    QWidget *window = &form;
    if (about) {
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        box = std::make_unique<AboutBox>(&form);
        window = box.get();
    }

    ScreenWatch watch;
    QVERIFY(watch.ok());
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QWindow *handle = window->windowHandle();
    const auto client = static_cast<xcb_window_t>(window->winId());
    // The window manager has framed the window once it is no longer a
    // child of the root.
    QTRY_VERIFY_WITH_TIMEOUT(watch.topLevel(client) != client, 10000);
    const xcb_window_t frame = watch.topLevel(client);
    // Only gives a late move the time to arrive: no wait makes this pass.
    QTest::qWait(300);

    const QRect outer = watch.geometry(frame);
    const QRect inner = watch.geometry(client);
    QVERIFY2(inner.top() - outer.top() > outer.bottom() - inner.bottom(),
             "the window manager puts a title bar above the window");
    const QRect available = window->screen()->availableGeometry();
    // Centred to the pixel: the gaps either side differ by at most one.
    const int left = outer.left() - available.left(), right = available.right() - outer.right();
    const int top = outer.top() - available.top(), bottom = available.bottom() - outer.bottom();
    QVERIFY2(qAbs(left - right) <= 1 && qAbs(top - bottom) <= 1,
             qPrintable(QStringLiteral("frame at %1,%2, %3x%4, on %5x%6")
                            .arg(outer.x()).arg(outer.y()).arg(outer.width()).arg(outer.height())
                            .arg(available.width()).arg(available.height())));
    QCOMPARE(watch.movesWhileMapped(frame), QList<QPoint>());
    QCOMPARE(handle->geometry(), inner);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);
    TestCentring test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_centring.moc"

// The main window and the About box open centred as a whole, frame and
// title bar included; the details window opens within the screen, beside
// the main window where there is room and covering as little of it as can
// be where there is not; and no frame moves once mapped. Watched from the
// X server's side, on a display with a window manager
// (with_window_manager.sh runs this under Xvfb and openbox, at 1024x768
// and on a screen with room beside the main window).
#include "aboutbox.h"
#include "application.h"
#include "detailswindow.h"
#include "fixturedevice.h"
#include "mainwindow.h"
#include "scriptedjoysticks.h"

#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <QtTest>

#include <xcb/xcb.h>

#include <algorithm>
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

// The least a window of size can overlap occupied anywhere within
// available, found by trying every place: the overlap is the product of
// the overlaps along each axis, which vary independently.
int leastOverlap(const QRect &available, const QRect &occupied, QSize size)
{
    const auto least = [](int from, int to, int length, int occupiedFrom, int occupiedTo) {
        int best = length;
        for (int at = from; at + length - 1 <= to; ++at)
            best = std::min(best, std::max(0, std::min(at + length - 1, occupiedTo) - std::max(at, occupiedFrom) + 1));
        return best;
    };
    return least(available.left(), available.right(), size.width(), occupied.left(), occupied.right())
           * least(available.top(), available.bottom(), size.height(), occupied.top(), occupied.bottom());
}

int area(const QRect &r)
{
    return r.isEmpty() ? 0 : r.width() * r.height();
}

QString describe(const QRect &r)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

} // namespace

class TestCentring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensCentredInPlace_data();
    void opensCentredInPlace();
    void detailsOpenBeside_data();
    void detailsOpenBeside();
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
    ScriptedJoysticks joysticks;
    MainWindow mainWindow(joysticks, joysticks);
    std::unique_ptr<AboutBox> box;
    QWidget *window = &mainWindow;
    if (about) {
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
        box = std::make_unique<AboutBox>(&mainWindow);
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

void TestCentring::detailsOpenBeside_data()
{
    QTest::addColumn<bool>("mainAtLeft");
    QTest::newRow("main window centred") << false;
    QTest::newRow("main window at the screen's left edge") << true;
}

void TestCentring::detailsOpenBeside()
{
    QFETCH(bool, mainAtLeft);
    // 79 buttons: more than a 768-pixel screen holds.
    ScriptedJoysticks joysticks;
    joysticks.plug(0, ScriptedJoysticks::device(FixtureDevice::named("wheel79"), 3));
    MainWindow mainWindow(joysticks, joysticks);
    ScreenWatch watch;
    QVERIFY(watch.ok());
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
    const auto mainClient = static_cast<xcb_window_t>(mainWindow.winId());
    QTRY_VERIFY_WITH_TIMEOUT(watch.topLevel(mainClient) != mainClient, 10000);
    const xcb_window_t mainFrame = watch.topLevel(mainClient);
    const QRect available = mainWindow.screen()->availableGeometry();
    if (mainAtLeft) {
        mainWindow.move(available.left(), watch.geometry(mainFrame).top());
        QTRY_COMPARE_WITH_TIMEOUT(watch.geometry(mainFrame).left(), available.left(), 10000);
    }

    mainWindow.showDetails();
    DetailsWindow *details = mainWindow.detailsWindow();
    QVERIFY(QTest::qWaitForWindowActive(details));
    const auto client = static_cast<xcb_window_t>(details->winId());
    QTRY_VERIFY_WITH_TIMEOUT(watch.topLevel(client) != client, 10000);
    const xcb_window_t frame = watch.topLevel(client);
    // Only gives a late move the time to arrive: no wait makes this pass.
    QTest::qWait(300);

    const QRect outer = watch.geometry(frame);
    const QRect main = watch.geometry(mainFrame);
    const QString where = describe(outer) + QStringLiteral(" beside ") + describe(main)
                          + QStringLiteral(" on ") + describe(available);
    qInfo("%s", qPrintable(where));
    QVERIFY2(available.contains(outer), qPrintable(where));
    // All of its content shows, or it is as tall as the screen lets it be.
    QVERIFY2(details->contentScroll->verticalScrollBar()->maximum() == 0 || outer.height() == available.height(),
             qPrintable(where));
    QVERIFY2(area(outer & main) == leastOverlap(available, main, outer.size()), qPrintable(where));
    // To the right where it fits, level with the main window's top as far
    // as the screen lets it be.
    if (available.right() - main.right() >= outer.width()) {
        const int level = std::clamp(main.top(), available.top(), available.bottom() - outer.height() + 1);
        QVERIFY2(outer.left() == main.right() + 1 && outer.top() == level, qPrintable(where));
    }
    QCOMPARE(watch.movesWhileMapped(frame), QList<QPoint>());
    QCOMPARE(details->windowHandle()->geometry(), watch.geometry(client));
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);
    TestCentring test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_centring.moc"

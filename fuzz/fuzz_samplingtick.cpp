// Any capabilities and position records, tick after tick, through the main
// window's displays: status line, lamps, strip chart and POV needle. Each
// tick must either draw everything or end with exactly one Failure whose
// message names its kind; sane records must never fail and broken ranges
// must always fail. AddressSanitizer guards every pixel written outside
// the bitmaps.
//
// The window is the real one over a scripted joysticks, made once; each
// input starts like choosing a joystick ID (lamps hidden, memories unset)
// on a white chart. Ticks run the window's tick directly, so a Failure
// reaches this code instead of the error box.
//
// Input: ticks of 97 bytes each, little-endian, to the end (at most 64;
// a short last tick reads as zeros):
//   u8 control: bit 0 the capabilities query fails, bit 1 the position
//     query fails, bit 2 the ID is chosen again before this tick
//   32 bytes name
//   u32 xMin xMax yMin yMax zMin zMax rMin rMax buttonCount axisCount
//   u32 x y z r buttons pov
#include "application.h"
#include "colours.h"
#include "devicetext.h"
#include "failure.h"
#include "mainwindow.h"
#include "fuzzsupport.h"
#include "lamp.h"
#include "povindicator.h"
#include "samplingtick.h"
#include "scriptedjoysticks.h"
#include "stripchart.h"

#include <QApplication>
#include <QLabel>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

namespace {

constexpr int MaxTicks = 64;

struct Window {
    ScriptedJoysticks joysticks;
    std::unique_ptr<MainWindow> mainWindow;
};
Window *window = nullptr;

struct AxisRecord {
    std::uint32_t minimum, maximum, reading;
    std::int32_t memory; // before the tick, never negative
};

// True when v on an axis spanning span fits a chart h high with room to
// spare: h * v / span well inside signed 32 bits.
bool rowFits(std::uint32_t v, std::uint32_t span, int h)
{
    using Wide = unsigned __int128;
    return Wide(v) * h < ((Wide(1) << 31) - 2) * span;
}

// True when the row of v is surely beyond signed 32 bits.
bool rowOverflows(std::uint32_t v, std::uint32_t span, int h)
{
    using Wide = unsigned __int128;
    return Wide(v) * h >= ((Wide(1) << 31) + 1) * span;
}

const char *messageOf(Failure::Kind kind)
{
    switch (kind) {
    case Failure::IntegerOverflow: return "Integer overflow";
    case Failure::RangeCheck: return "Range check error";
    case Failure::ZeroDivide: return "Floating point division by zero";
    case Failure::InvalidOp: return "Invalid floating point operation";
    }
    return nullptr;
}

// The colour of a pixel, without alpha.
__attribute__((no_sanitize("coverage"))) QRgb rgbAt(const QImage &image, int x, int y)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(y))[x] & 0xffffff;
}

bool allWhite(const QImage &image)
{
    // Made once: a fresh image per check costs more than the tick.
    static QImage white;
    if (white.size() != image.size() || white.format() != image.format()) {
        white = QImage(image.size(), image.format());
        white.fill(Qt::white);
    }
    return image == white;
}

// The needle: black pixels out to its 30-pixel tip; when centred, nothing
// black beyond the middle disc. Left out of the coverage the fuzzer
// follows: it would only see this loop's branches.
__attribute__((no_sanitize("coverage"))) void checkPov(const QImage &pov, std::uint32_t direction)
{
    const int cx = pov.width() / 2, cy = pov.height() / 2;
    FUZZ_CHECK(rgbAt(pov, cx, cy) == 0);
    int farthest = 0;
    for (int y = 0; y < pov.height(); ++y)
        for (int x = 0; x < pov.width(); ++x)
            if (rgbAt(pov, x, y) == 0)
                farthest = std::max(farthest, (x - cx) * (x - cx) + (y - cy) * (y - cy));
    if (direction == PovCentred)
        FUZZ_CHECK(farthest <= 7 * 7);
    else
        FUZZ_CHECK(farthest >= 28 * 28 && farthest <= 38 * 38);
}

void runTick(ByteReader &in)
{
    ScriptedJoysticks &joysticks = window->joysticks;
    MainWindow &mainWindow = *window->mainWindow;

    const std::uint8_t control = in.read<std::uint8_t>();
    joysticks.capsStatus = control & 1 ? JoystickStatus::Unplugged : JoystickStatus::Ok;
    joysticks.posStatus = control & 2 ? JoystickStatus::ReadFailed : JoystickStatus::Ok;
    if (control & 4)
        mainWindow.idChosen();
    const std::string name = in.readString(sizeof joysticks.caps.name);
    std::memcpy(joysticks.caps.name, name.data(), name.size());
    JoystickCapabilities &caps = joysticks.caps;
    for (std::uint32_t *field : {&caps.xMin, &caps.xMax, &caps.yMin, &caps.yMax, &caps.zMin, &caps.zMax,
                                 &caps.rMin, &caps.rMax, &caps.buttonCount, &caps.axisCount})
        *field = in.read<std::uint32_t>();
    JoystickPosition &pos = joysticks.pos;
    for (std::uint32_t *field : {&pos.x, &pos.y, &pos.z, &pos.r, &pos.buttons, &pos.pov})
        *field = in.read<std::uint32_t>();

    StripChart &stripChart = *mainWindow.stripChart();
    const TraceMemory &trace = stripChart.trace();
    const TraceMemory before = trace;
    const AxisRecord axes[] = {
        {caps.xMin, caps.xMax, pos.x, before.lastX},
        {caps.yMin, caps.yMax, pos.y, before.lastY},
        {caps.zMin, caps.zMax, pos.z, before.lastZ},
        {caps.rMin, caps.rMax, pos.r, before.lastR},
    };
    // Memories only ever hold readings that fitted signed 32 bits.
    for (const AxisRecord &a : axes)
        FUZZ_CHECK(a.memory >= 0);
    const std::uint32_t plotted = std::clamp<std::uint32_t>(caps.axisCount, 2, 4);
    const int h = stripChart.offscreen().height();

    // Sane: every plotted axis has a range and its rows fit. Broken: some
    // plotted axis has none, a reading beyond signed 32 bits, or a row
    // surely outside them.
    bool sane = true, broken = false;
    for (std::uint32_t i = 0; i < plotted; ++i) {
        const AxisRecord &a = axes[i];
        if (a.maximum <= a.minimum) {
            sane = false;
            broken = true;
            continue;
        }
        const std::uint32_t span = a.maximum - a.minimum;
        sane = sane && a.reading <= std::uint32_t(INT32_MAX) && rowFits(a.reading, span, h)
            && rowFits(a.memory, span, h);
        broken = broken || a.reading > std::uint32_t(INT32_MAX) || rowOverflows(a.reading, span, h)
            || rowOverflows(a.memory, span, h);
    }

    const bool queriesAnswer = joysticks.capsStatus == JoystickStatus::Ok && joysticks.posStatus == JoystickStatus::Ok;
    std::optional<Failure> failure;
    try {
        runSamplingTick(joysticks, 0, mainWindow.displays());
    } catch (const Failure &f) {
        failure = f;
    }
    // Anything else thrown escapes and libFuzzer reports it.

    const QImage chart = stripChart.offscreen().image();
    const QString status = mainWindow.statusLabel()->text();
    if (joysticks.capsStatus != JoystickStatus::Ok) {
        FUZZ_CHECK(!failure);
        FUZZ_CHECK(status == QLatin1String("Status : BAD"));
        for (int i = 1; i <= ButtonLamps::Count; ++i)
            FUZZ_CHECK(mainWindow.lamps()[i]->isHidden());
        FUZZ_CHECK(allWhite(chart));
        FUZZ_CHECK(stripChart.picture().image() == chart);
        return;
    }
    const std::string_view rawName(caps.name, strnlen(caps.name, sizeof caps.name));
    const QString shownName = QString::fromStdString(DeviceText::printable(rawName));
    const QString named = QStringLiteral("Status : OK, Name : [") + shownName + QLatin1Char(']');
    if (!queriesAnswer) {
        FUZZ_CHECK(!failure);
        FUZZ_CHECK(status == QLatin1String("UNABLE TO QUERRY DATA!"));
        for (int i = 1; i <= ButtonLamps::Count; ++i)
            FUZZ_CHECK(mainWindow.lamps()[i]->brushColor() == Colours::buttonFace(*mainWindow.lamps()[i]));
        FUZZ_CHECK(allWhite(chart));
        FUZZ_CHECK(stripChart.picture().image() == chart);
        return;
    }

    FUZZ_CHECK(status == named);
    // Nothing of the name can break the line or reorder the text around it,
    // and a name made only of printable text is shown as it is.
    bool clean = true;
    for (const QChar c : shownName) {
        const bool bidiControl = (c.unicode() >= 0x202A && c.unicode() <= 0x202E)
            || (c.unicode() >= 0x2066 && c.unicode() <= 0x2069);
        FUZZ_CHECK(c.category() != QChar::Other_Control && !bidiControl && c.unicode() != 0x2028
                   && c.unicode() != 0x2029);
        clean = clean && c != QChar::ReplacementCharacter;
    }
    if (clean)
        FUZZ_CHECK(shownName.toStdString() == rawName);
    // The name is the device's: shown as it is, never read as markup (an
    // automatic label takes text that looks like HTML for HTML).
    FUZZ_CHECK(mainWindow.statusLabel()->textFormat() == Qt::PlainText || !Qt::mightBeRichText(status));
    // The lamps come before the chart, so they show the buttons either way.
    for (int i = 1; i <= ButtonLamps::Count; ++i) {
        const Lamp *lamp = mainWindow.lamps()[i];
        FUZZ_CHECK(lamp->isHidden() == (std::uint32_t(i) > caps.buttonCount));
        if (!lamp->isHidden())
            FUZZ_CHECK(lamp->brushColor() == ((pos.buttons >> (i - 1)) & 1 ? Colours::Lime : Colours::Green));
    }

    if (failure) {
        FUZZ_CHECK(!sane);
        const char *message = messageOf(failure->kind());
        FUZZ_CHECK(message && std::strcmp(failure->what(), message) == 0);
        // X is drawn first: its own range decides.
        if (axes[0].maximum < axes[0].minimum)
            FUZZ_CHECK(failure->kind() == Failure::IntegerOverflow);
        else if (axes[0].maximum == axes[0].minimum)
            FUZZ_CHECK(failure->kind() == (axes[0].memory == 0 ? Failure::InvalidOp : Failure::ZeroDivide));
        return;
    }
    FUZZ_CHECK(!broken);

    // Drawn: each plotted memory holds its reading, the rest are kept.
    const std::int32_t *after[] = {&trace.lastX, &trace.lastY, &trace.lastZ, &trace.lastR};
    for (std::uint32_t i = 0; i < 4; ++i)
        FUZZ_CHECK(*after[i] == (i < plotted ? std::int32_t(axes[i].reading) : axes[i].memory));
    // The centre line crosses the whole chart, and the chart is on screen.
    for (int x = 0; x < chart.width(); ++x)
        FUZZ_CHECK(rgbAt(chart, x, h / 2) == 0);
    FUZZ_CHECK(stripChart.picture().image() == chart);
    checkPov(mainWindow.povIndicator()->picture().image(), pos.pov);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // No display: widgets draw off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_samplingtick";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    setUpApplication(app);
    static Window made{ScriptedJoysticks(), nullptr};
    made.mainWindow = std::make_unique<MainWindow>(made.joysticks, made.joysticks);
    window = &made;
    // One tick with the scripted stick loads the fonts, which allocates
    // once for good; inside an input it would look like a leak.
    MainWindow &mainWindow = *made.mainWindow;
    runSamplingTick(made.joysticks, 0, mainWindow.displays());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    MainWindow &mainWindow = *window->mainWindow;
    mainWindow.idChosen();
    mainWindow.stripChart()->clearAndPresent();
    ByteReader in(data, size);
    for (int tick = 0; tick < MaxTicks && !in.atEnd(); ++tick)
        runTick(in);
    return 0;
}

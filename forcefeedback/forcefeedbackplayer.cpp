/*
 * Drives one device's force feedback through a descriptor that is opened on demand and shared by
 * effects and settings. The map of playing effects, keyed by the kernel's id, decides everything
 * else: scheduleEnd() aims one timer at its earliest end, endDue() clears what is due, and
 * closeIfIdle() closes the node once the map is empty. So each path that changes the map does so
 * first, then reschedules the timer, then tries to close. Requests report failure in the outcome
 * they return, not by throwing.
 */
#include "forcefeedbackplayer.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

using Clock = std::chrono::steady_clock;

ForceFeedbackPlayer::ForceFeedbackPlayer(std::string devnode, DeviceDescription description, QObject *parent)
    : QObject(parent), m_devnode(std::move(devnode)), m_description(std::move(description))
{
    m_endTimer.setSingleShot(true);
    // A coarse timer may fire early; an effect's end never comes before
    // its time.
    m_endTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_endTimer, &QTimer::timeout, this, &ForceFeedbackPlayer::endDue);
}

ForceFeedbackPlayer::~ForceFeedbackPlayer()
{
    // The descriptor must outlive the removals, and closeIfIdle() closes only when the map is
    // empty, so the order here matters. Passing false keeps closed() from being emitted by an
    // object half destroyed.
    m_endTimer.stop();
    for (const auto &[id, playing] : m_playing)
        remove(id);
    m_playing.clear();
    closeIfIdle(false);
}

bool ForceFeedbackPlayer::declares(const ForceEffect &effect) const
{
    // The waveform counts only for FF_PERIODIC; u is a union, so for other types those bytes mean
    // something else.
    const ff_effect kernel = effect.toKernel();
    return m_description.hasForceFeedback(kernel.type)
           && (kernel.type != FF_PERIODIC || m_description.hasForceFeedback(kernel.u.periodic.waveform));
}

int ForceFeedbackPlayer::open()
{
    // One descriptor serves all effects, because the kernel ties an effect to the descriptor that
    // uploaded it.
    if (m_fd >= 0)
        return 0;
    m_fd = ::open(m_devnode.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // errno comes back negated, so callers test for below zero and store -rc as the positive
    // error.
    return m_fd < 0 ? -errno : 0;
}

void ForceFeedbackPlayer::closeIfIdle(bool tell)
{
    if (m_fd < 0 || !m_playing.empty())
        return;
    // The kernel removes whatever is left of this descriptor's effects.
    ::close(m_fd);
    m_fd = -1;
    if (tell)
        emit closed();
}

// For an effect, code is its id and value how often to play it, 0 to stop; for FF_GAIN and
// FF_AUTOCENTER, value is the strength. Needs an open descriptor.
int ForceFeedbackPlayer::writeEvent(unsigned code, int value)
{
    input_event event{};
    event.type = EV_FF;
    event.code = static_cast<__u16>(code);
    event.value = value;
    return ::write(m_fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event) ? 0 : -errno;
}

void ForceFeedbackPlayer::remove(int effectId)
{
    // Failures change nothing: the effect goes with the descriptor anyway,
    // and an unplugged device has none left.
    writeEvent(static_cast<unsigned>(effectId), 0);
    ::ioctl(m_fd, EVIOCRMFF, static_cast<long>(effectId));
}

std::map<int, ForceFeedbackPlayer::Playing>::iterator ForceFeedbackPlayer::sameType(const ForceEffect &effect)
{
    // play() keeps at most one effect of each type in the map, so the first match is the only one.
    return std::find_if(m_playing.begin(), m_playing.end(),
                        [type = effect.type()](const auto &playing) { return playing.second.effect.type() == type; });
}

ForceFeedbackOutcome ForceFeedbackPlayer::play(const ForceEffect &effect)
{
    ForceFeedbackOutcome outcome;
    outcome.what = effect.name();
    outcome.devnode = m_devnode;
    ff_effect kernel = effect.toKernel();
    if (!declares(effect)) {
        outcome.result = ForceFeedbackOutcome::Result::NotDeclared;
        // When the type itself is declared, declares() can only have failed on the waveform, so
        // that is the code to report.
        outcome.code = m_description.hasForceFeedback(kernel.type) ? kernel.u.periodic.waveform : kernel.type;
        return outcome;
    }
    if (const int rc = open(); rc < 0) {
        outcome.result = ForceFeedbackOutcome::Result::NotWritable;
        outcome.error = -rc;
        return outcome;
    }
    bool updating = false;
    if (const auto old = sameType(effect); old != m_playing.end()) {
        outcome.replaced = old->second.effect.name();
        outcome.replacedId = old->first;
        // The kernel updates an effect only to one of its type and
        // waveform; any other goes first, so the two never play together.
        const ff_effect was = old->second.effect.toKernel();
        // A rumble over a rumble is updated and keeps its id; a sine over a square wave is not,
        // and the square goes first.
        updating = kernel.type != FF_PERIODIC || was.u.periodic.waveform == kernel.u.periodic.waveform;
        if (updating) {
            // An id already in use makes EVIOCSFF update that effect; for a new one the kernel
            // writes the id it chose into kernel.id.
            kernel.id = static_cast<__s16>(old->first);
        } else {
            remove(old->first);
            m_playing.erase(old);
        }
    }
    if (::ioctl(m_fd, EVIOCSFF, &kernel) < 0) {
        // Read errno before any other call can overwrite it. ENOSPC means that no effect slot is
        // free.
        outcome.error = errno;
        outcome.result = outcome.error == ENOSPC ? ForceFeedbackOutcome::Result::NoRoom
                                                 : ForceFeedbackOutcome::Result::Refused;
        outcome.capacity = m_description.forceFeedbackEffects;
        if (updating) {
            // A refused update leaves the effect as it was, playing on.
            outcome.replaced.clear();
            outcome.replacedId = -1;
        }
        // An effect removed above may have been the one the timer was waiting for.
        scheduleEnd();
        closeIfIdle();
        return outcome;
    }
    // Played again even when updated: the old one may have ended on the
    // device by now.
    if (const int rc = writeEvent(static_cast<unsigned>(kernel.id), 1); rc < 0) {
        ::ioctl(m_fd, EVIOCRMFF, static_cast<long>(kernel.id));
        // After an update this drops the old effect's entry, as both shared the id; for a new
        // effect there is nothing to erase.
        m_playing.erase(kernel.id);
        outcome.result = ForceFeedbackOutcome::Result::Refused;
        outcome.error = -rc;
        scheduleEnd();
        closeIfIdle();
        return outcome;
    }
    const std::chrono::milliseconds length = effect.length();
    // After an update this overwrites the old entry, so the end counts from now. A held effect is
    // not timed, and its end is never looked at.
    m_playing[kernel.id] = {effect, !effect.held(), Clock::now() + length};
    scheduleEnd();
    outcome.result = ForceFeedbackOutcome::Result::Played;
    outcome.effectId = kernel.id;
    outcome.duration = length;
    return outcome;
}

ForceFeedbackOutcome ForceFeedbackPlayer::stop(int effectId)
{
    ForceFeedbackOutcome outcome;
    outcome.devnode = m_devnode;
    outcome.effectId = effectId;
    const auto found = m_playing.find(effectId);
    if (found == m_playing.end()) {
        outcome.result = ForceFeedbackOutcome::Result::NotPlaying;
        return outcome;
    }
    outcome.what = found->second.effect.name();
    remove(effectId);
    m_playing.erase(found);
    scheduleEnd();
    closeIfIdle();
    outcome.result = ForceFeedbackOutcome::Result::Stopped;
    return outcome;
}

ForceFeedbackOutcome ForceFeedbackPlayer::stopAll()
{
    m_endTimer.stop();
    for (const auto &[id, playing] : m_playing)
        remove(id);
    m_playing.clear();
    closeIfIdle();
    ForceFeedbackOutcome outcome;
    outcome.result = ForceFeedbackOutcome::Result::Stopped;
    outcome.devnode = m_devnode;
    return outcome;
}

ForceFeedbackOutcome ForceFeedbackPlayer::setGain(int percent)
{
    return setting(FF_GAIN, "gain", percent);
}

ForceFeedbackOutcome ForceFeedbackPlayer::setAutocenter(int percent)
{
    return setting(FF_AUTOCENTER, "autocentre", percent);
}

ForceFeedbackOutcome ForceFeedbackPlayer::setting(unsigned code, const char *what, int percent)
{
    ForceFeedbackOutcome outcome;
    outcome.what = what;
    outcome.devnode = m_devnode;
    // The outcome carries the clamped figure, so a request for 150 is reported as 100.
    outcome.percent = std::clamp(percent, 0, 100);
    if (!m_description.hasForceFeedback(code)) {
        outcome.result = ForceFeedbackOutcome::Result::NotDeclared;
        outcome.code = code;
        return outcome;
    }
    if (const int rc = open(); rc < 0) {
        outcome.result = ForceFeedbackOutcome::Result::NotWritable;
        outcome.error = -rc;
        return outcome;
    }
    // Scales to the kernel's 0..0xffff, multiplying first so the division loses little: 50 gives
    // 32767, 100 gives 65535.
    if (const int rc = writeEvent(code, outcome.percent * 0xffff / 100); rc < 0) {
        outcome.result = ForceFeedbackOutcome::Result::Refused;
        outcome.error = -rc;
    } else {
        outcome.result = ForceFeedbackOutcome::Result::Set;
    }
    // Closes the node again after success or failure, unless an effect still needs it.
    closeIfIdle();
    return outcome;
}

std::vector<int> ForceFeedbackPlayer::playing() const
{
    std::vector<int> ids;
    for (const auto &[id, playing] : m_playing)
        ids.push_back(id);
    return ids;
}

void ForceFeedbackPlayer::scheduleEnd()
{
    // The maximum stands for "no timed effect", in which case the timer stays off and held effects
    // play on.
    auto next = Clock::time_point::max();
    for (const auto &[id, playing] : m_playing)
        if (playing.timed)
            next = std::min(next, playing.end);
    if (next == Clock::time_point::max()) {
        m_endTimer.stop();
        return;
    }
    // Rounded up, so that 12.3 ms waits 13 and the effect is due when the timer fires. An end
    // already past gives 0, which fires on the next turn of the event loop.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
    m_endTimer.start(std::max(wait, std::chrono::milliseconds(0)));
}

void ForceFeedbackPlayer::endDue()
{
    const auto now = Clock::now();
    // Ids are collected and announced only after the map, timer and descriptor are settled, so a
    // slot may call play() or stop() without disturbing the loop above. When the last effect ends,
    // closed() therefore comes before effectEnded().
    std::vector<int> ended;
    for (auto it = m_playing.begin(); it != m_playing.end();) {
        if (it->second.timed && it->second.end <= now) {
            remove(it->first);
            ended.push_back(it->first);
            it = m_playing.erase(it);
        } else {
            ++it;
        }
    }
    scheduleEnd();
    closeIfIdle();
    for (int id : ended)
        emit effectEnded(id);
}

/*
 * Keeps the force feedback state of an emulated device and answers requests on it with 0 or a
 * positive errno value. Effects live in a fixed set of slots whose index is the effect id and
 * whose owner is the number of the open file that uploaded it, 0 marking a free slot. A file
 * number comes from open(); upload() fills a slot, write() starts or stops it, and remove() or
 * close() frees it. Requests are logged, refused ones included, and the log can be read back as
 * text. One mutex guards slots, files and log, so the public calls take it and the private helpers
 * rely on it being held.
 */
#include "emulatedforcefeedback.h"

#include "eventcodename.h"

#include <libevdev/libevdev.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The kernel's own limit for every duration: "values above 32767 ms
// should not be used" (linux/input.h).
constexpr unsigned LongestMs = 0x7fff;
// Envelope levels run from 0 to 0x7fff.
constexpr unsigned HighestEnvelopeLevel = 0x7fff;

// The fields are unsigned, so only the upper bounds need testing: 32767 passes and 32768 fails.
bool envelopeOk(const ff_envelope &e)
{
    return e.attack_length <= LongestMs && e.fade_length <= LongestMs && e.attack_level <= HighestEnvelopeLevel
           && e.fade_level <= HighestEnvelopeLevel;
}

// Starts with a space so that it can be appended straight to an effect's text, and gives nothing
// for an all-zero envelope, which keeps the usual line short.
std::string envelopeText(const ff_envelope &e)
{
    if (!e.attack_length && !e.attack_level && !e.fade_length && !e.fade_level)
        return "";
    char text[96];
    std::snprintf(text, sizeof text, " attack %u/%u fade %u/%u", e.attack_length, e.attack_level, e.fade_length,
                  e.fade_level);
    return text;
}

} // namespace

// Builds the line in three parts: the type's name, the fields of the one union member that the
// type selects, then the direction and replay times common to all types. A type without a case of
// its own gets just the first and last parts, so no union member is read for it.
std::string EmulatedForceFeedback::effectText(const ff_effect &e)
{
    char text[192];
    std::string out = eventCodeName(EV_FF, e.type);
    switch (e.type) {
    case FF_RUMBLE:
        std::snprintf(text, sizeof text, " strong %u weak %u", e.u.rumble.strong_magnitude, e.u.rumble.weak_magnitude);
        out += text;
        break;
    case FF_PERIODIC:
        std::snprintf(text, sizeof text, " %s magnitude %d period %u offset %d phase %u",
                      eventCodeName(EV_FF, e.u.periodic.waveform).c_str(), e.u.periodic.magnitude, e.u.periodic.period,
                      e.u.periodic.offset, e.u.periodic.phase);
        out += text + envelopeText(e.u.periodic.envelope);
        break;
    case FF_CONSTANT:
        std::snprintf(text, sizeof text, " level %d", e.u.constant.level);
        out += text + envelopeText(e.u.constant.envelope);
        break;
    case FF_RAMP:
        std::snprintf(text, sizeof text, " start %d end %d", e.u.ramp.start_level, e.u.ramp.end_level);
        out += text + envelopeText(e.u.ramp.envelope);
        break;
    case FF_SPRING: case FF_DAMPER: case FF_FRICTION: case FF_INERTIA:
        // Conditions come one per axis, x at index 0 and y at index 1; pairs are printed
        // left/right.
        for (int axis = 0; axis < 2; ++axis) {
            const ff_condition_effect &c = e.u.condition[axis];
            std::snprintf(text, sizeof text, " %c saturation %u/%u coeff %d/%d deadband %u center %d",
                          axis ? 'y' : 'x', c.left_saturation, c.right_saturation, c.left_coeff, c.right_coeff,
                          c.deadband, c.center);
            out += text;
        }
        break;
    }
    std::snprintf(text, sizeof text, " direction 0x%04x length %u delay %u", e.direction, e.replay.length,
                  e.replay.delay);
    return out + text;
}

// Gives the seconds since start to three decimals, the file, the request and then its outcome. A
// request made 1.25 s after start by the first file begins "1.250 file 1 ".
std::string EmulatedForceFeedback::Request::text(std::chrono::steady_clock::time_point start) const
{
    char head[64];
    std::snprintf(head, sizeof head, "%.3f file %d ",
                  std::chrono::duration<double>(time - start).count(), file);
    std::string out = head;
    const std::string id = "effect " + std::to_string(effectId);
    switch (kind) {
    case Kind::Open: out += std::string("open ") + OpenDescriptors::name(access); break;
    case Kind::Close: out += "close"; break;
    case Kind::Count: out += "count"; break;
    case Kind::Upload:
        // Works because upload() copies the effect into the request before an id is assigned: -1
        // still means a new effect here, and any other id an update.
        out += (effect.id == -1 ? "upload " : "update ") + effectText(effect);
        break;
    case Kind::Remove: out += "remove " + id + (onClose ? " on close" : ""); break;
    case Kind::Play: out += "play " + id + " count " + std::to_string(value); break;
    case Kind::Stop: out += "stop " + id; break;
    case Kind::Gain: out += "gain " + std::to_string(value); break;
    case Kind::Autocenter: out += "autocenter " + std::to_string(value); break;
    case Kind::Write:
        // EV_FF's codes below FF_GAIN are effect ids, not names.
        out += "write " + eventTypeName(event.type) + " "
               + (event.type == EV_FF && event.code < FF_MAX_EFFECTS ? std::to_string(event.code)
                                                                      : eventCodeName(event.type, event.code))
               + " " + std::to_string(event.value);
        break;
    }
    // An error hides the other outcomes, and "ignored" hides a result, so at most one arrow is
    // added. A plain success shows one only where there is a value to tell, the id of an upload or
    // the number of effects.
    if (error)
        out += std::string(" -> ") + std::strerror(error);
    else if (ignored)
        out += " -> ignored";
    else if (kind == Kind::Upload)
        out += " -> " + id;
    else if (kind == Kind::Count)
        out += " -> " + std::to_string(value);
    return out;
}

// The number of slots is settled here, and a device that declares no force feedback gets none,
// whatever number of effects it states.
EmulatedForceFeedback::EmulatedForceFeedback(const FixtureDevice &device)
    : m_declared(device.forceFeedback()),
      m_slots(device.forceFeedback().empty() ? 0 : static_cast<std::size_t>(device.forceFeedbackEffects()))
{
}

bool EmulatedForceFeedback::declared(unsigned code) const
{
    return std::find(m_declared.begin(), m_declared.end(), code) != m_declared.end();
}

// Stamps the time itself, with m_mutex held by the caller, so entries stand in the log in the
// order of their times.
void EmulatedForceFeedback::record(Request request)
{
    request.time = std::chrono::steady_clock::now();
    m_log.push_back(request);
}

// The number is the size of the list after adding the file, so the first file is 1 and 0 stays
// free to mean "no owner". Closed files keep their entry, so a number is not given out twice.
int EmulatedForceFeedback::open(OpenDescriptors::Access access)
{
    std::lock_guard lock(m_mutex);
    m_files.push_back({});
    Request r;
    r.kind = Request::Kind::Open;
    r.file = static_cast<int>(m_files.size());
    r.access = access;
    record(r);
    return r.file;
}

// An unknown number or a file already closed is passed over without a log entry, so closing twice
// does no harm. Removals are logged in order of effect id, before the close itself.
void EmulatedForceFeedback::close(int file)
{
    std::lock_guard lock(m_mutex);
    if (file < 1 || file > static_cast<int>(m_files.size()) || !m_files[file - 1].open)
        return;
    m_files[file - 1].open = false;
    // As the kernel flushes a closing file: its effects stop and go, so a
    // program that dies cannot leave the device pulling.
    for (std::size_t id = 0; id < m_slots.size(); ++id) {
        Slot &slot = m_slots[id];
        if (slot.owner != file)
            continue;
        stopPlaying(slot);
        slot = Slot{};
        Request r;
        r.kind = Request::Kind::Remove;
        r.file = file;
        r.effectId = static_cast<int>(id);
        r.onClose = true;
        record(r);
    }
    Request r;
    r.kind = Request::Kind::Close;
    r.file = file;
    record(r);
}

int EmulatedForceFeedback::count(int file, int *effects)
{
    std::lock_guard lock(m_mutex);
    // The kernel answers 0 for a device without force feedback.
    *effects = static_cast<int>(m_slots.size());
    Request r;
    r.kind = Request::Kind::Count;
    r.file = file;
    r.value = *effects;
    record(r);
    return 0;
}

// Returns 0 or the errno for the first test that fails: ENOSYS for a device without force
// feedback, before the effect is looked at, and EINVAL for the rest. It doesn't look at the id or
// the owner, which upload() handles.
int EmulatedForceFeedback::check(const ff_effect &e) const
{
    if (m_declared.empty())
        return ENOSYS;
    if (e.type < FF_EFFECT_MIN || e.type > FF_EFFECT_MAX || !declared(e.type))
        return EINVAL;
    if (e.type == FF_PERIODIC
        && (e.u.periodic.waveform < FF_WAVEFORM_MIN || e.u.periodic.waveform > FF_WAVEFORM_MAX
            || !declared(e.u.periodic.waveform)))
        return EINVAL;
    // Durations and envelope levels beyond what linux/input.h allows. Every
    // 16-bit direction is a direction, and every level of the effects
    // themselves is in range, so there is nothing else to refuse.
    if (e.replay.length > LongestMs || e.replay.delay > LongestMs)
        return EINVAL;
    switch (e.type) {
    case FF_PERIODIC:
        if (e.u.periodic.period > LongestMs || !envelopeOk(e.u.periodic.envelope))
            return EINVAL;
        break;
    case FF_CONSTANT:
        if (!envelopeOk(e.u.constant.envelope))
            return EINVAL;
        break;
    case FF_RAMP:
        if (!envelopeOk(e.u.ramp.envelope))
            return EINVAL;
        break;
    }
    return 0;
}

// Takes id -1 as a new effect and any other id as an update of that slot. On success effect->id
// holds the slot's index; a refusal leaves both the slots and the caller's effect as they were.
int EmulatedForceFeedback::upload(int file, ff_effect *effect)
{
    std::lock_guard lock(m_mutex);
    Request r;
    r.kind = Request::Kind::Upload;
    r.file = file;
    r.effect = *effect;
    // Every way out goes through here, so refusals are logged too. The id is read at the time of
    // the call, so a new effect must have its id before answer(0).
    auto answer = [&](int error) {
        r.error = error;
        r.effectId = error ? -1 : effect->id;
        record(r);
        return error;
    };
    if (const int error = check(*effect))
        return answer(error);
    if (effect->id == -1) {
        // The lowest free slot wins: with 0 and 2 taken, the new effect gets id 1, even if an
        // earlier effect had that id.
        const auto free = std::find_if(m_slots.begin(), m_slots.end(), [](const Slot &s) { return s.owner == 0; });
        if (free == m_slots.end())
            return answer(ENOSPC);
        // Set before the effect is copied into the slot, so that the stored copy carries its real
        // id and not -1.
        effect->id = static_cast<__s16>(free - m_slots.begin());
        free->owner = file;
        free->effect = *effect;
        return answer(0);
    }
    // An update: only of an effect this file uploaded, and of the same kind.
    if (effect->id < 0 || effect->id >= static_cast<int>(m_slots.size()) || !m_slots[effect->id].owner)
        return answer(EINVAL);
    Slot &slot = m_slots[effect->id];
    if (slot.owner != file)
        return answer(EACCES);
    // The waveform counts as part of a periodic effect's kind: a sine can't be updated into a
    // square, though its magnitude or period may change.
    if (slot.effect.type != effect->type
        || (effect->type == FF_PERIODIC && slot.effect.u.periodic.waveform != effect->u.periodic.waveform))
        return answer(EINVAL);
    slot.effect = *effect;
    // An effect that is still playing starts again from now with its full count and the new replay
    // times; one that has run out or was stopped stays silent. The test uses the end time set by
    // the last start, so it must come before startPlaying() replaces it.
    if (const auto now = std::chrono::steady_clock::now(); playingNow(slot, now))
        startPlaying(slot, slot.count, now);
    return answer(0);
}

// Only the owner may remove an effect. Resetting the slot also ends any playback, and frees the id
// for the next upload.
int EmulatedForceFeedback::remove(int file, int effectId)
{
    std::lock_guard lock(m_mutex);
    Request r;
    r.kind = Request::Kind::Remove;
    r.file = file;
    r.effectId = effectId;
    if (m_declared.empty())
        r.error = ENOSYS;
    else if (effectId < 0 || effectId >= static_cast<int>(m_slots.size()) || !m_slots[effectId].owner)
        r.error = EINVAL;
    else if (m_slots[effectId].owner != file)
        r.error = EACCES;
    else
        m_slots[effectId] = Slot{};
    record(r);
    return r.error;
}

void EmulatedForceFeedback::stopPlaying(Slot &slot)
{
    slot.playing = false;
    slot.timed = false;
}

// The end is worked out once, from the effect as it is now, with the delay repeated for each
// round: delay 100, length 500 and count 3 end after 1800 ms. A length of 0 leaves the effect
// untimed, so it plays until it is stopped or removed.
void EmulatedForceFeedback::startPlaying(Slot &slot, int count, std::chrono::steady_clock::time_point now)
{
    slot.playing = true;
    slot.count = count;
    slot.timed = slot.effect.replay.length > 0;
    slot.until = now + std::chrono::milliseconds((long(slot.effect.replay.delay) + slot.effect.replay.length) * count);
}

// Nothing clears the playing flag when time runs out; the end is found by comparing times whenever
// someone asks. The delay before an effect counts as playing.
bool EmulatedForceFeedback::playingNow(const Slot &slot, std::chrono::steady_clock::time_point now) const
{
    return slot.owner && slot.playing && (!slot.timed || now < slot.until);
}

// Handles a buffer of whole events in order and logs one request for each. A non-zero refused is
// the error to answer with, and then nothing is acted on. An ignored event still counts as
// written, so the caller sees success.
int EmulatedForceFeedback::write(int file, const void *data, std::size_t bytes, int refused, std::size_t *written)
{
    std::lock_guard lock(m_mutex);
    *written = 0;
    if (bytes == 0 && !refused)
        return 0;
    if (refused || bytes < sizeof(input_event)) {
        Request r;
        r.kind = Request::Kind::Write;
        r.file = file;
        // Copies one event at most: a longer refused write is logged by its first event, a short
        // one by the bytes it has.
        std::memcpy(&r.event, data, std::min(bytes, sizeof r.event));
        r.error = refused ? refused : EINVAL;
        record(r);
        return r.error;
    }
    const auto now = std::chrono::steady_clock::now();
    // Rounds down, so a trailing part of an event is dropped and left out of *written: with
    // 24-byte events, 60 bytes give two events and 48 written.
    const std::size_t count = bytes / sizeof(input_event);
    for (std::size_t i = 0; i < count; ++i) {
        input_event e;
        std::memcpy(&e, static_cast<const char *>(data) + i * sizeof e, sizeof e);
        Request r;
        r.file = file;
        r.event = e;
        r.value = e.value;
        if (e.type != EV_FF) {
            // Not force feedback; nothing here acts on it.
            r.kind = Request::Kind::Write;
            r.ignored = true;
        } else if (e.code == FF_GAIN || e.code == FF_AUTOCENTER) {
            r.kind = e.code == FF_GAIN ? Request::Kind::Gain : Request::Kind::Autocenter;
            // The accepted range is 0 to 0xffff. The value goes into the log only and doesn't
            // change what counts as playing.
            r.ignored = !declared(e.code) || e.value < 0 || e.value > 0xffff;
        } else {
            // A negative value is logged as a stop but ignored below, so the effect plays on; only
            // 0 stops it.
            r.kind = e.value > 0 ? Request::Kind::Play : Request::Kind::Stop;
            r.effectId = e.code;
            // Anyone's effect may be played through the node; one that is not
            // there, or a negative count, is dropped without a word.
            r.ignored = e.value < 0 || e.code >= m_slots.size() || !m_slots[e.code].owner;
            if (!r.ignored) {
                Slot &slot = m_slots[e.code];
                if (e.value > 0) {
                    startPlaying(slot, e.value, now);
                } else {
                    stopPlaying(slot);
                }
            }
        }
        record(r);
    }
    *written = count * sizeof(input_event);
    return 0;
}

// Counts slots with an owner, whether or not their effects are playing.
int EmulatedForceFeedback::uploaded() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_slots.begin(), m_slots.end(), [](const Slot &s) { return s.owner; }));
}

// An id out of range gives false, as does an effect that was removed or has run out.
bool EmulatedForceFeedback::playing(int effectId) const
{
    std::lock_guard lock(m_mutex);
    return effectId >= 0 && effectId < static_cast<int>(m_slots.size())
           && playingNow(m_slots[effectId], std::chrono::steady_clock::now());
}

// Judges all slots against a single moment and returns copies in order of id, so later requests
// don't alter the result.
std::vector<ff_effect> EmulatedForceFeedback::effectsPlaying() const
{
    std::lock_guard lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    std::vector<ff_effect> effects;
    for (const Slot &slot : m_slots)
        if (playingNow(slot, now))
            effects.push_back(slot.effect);
    return effects;
}

std::vector<EmulatedForceFeedback::Request> EmulatedForceFeedback::log() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

// One request a line, with times counted from m_start. The lock is held throughout, so the text
// shows the log as it stood at one moment.
std::string EmulatedForceFeedback::logText() const
{
    std::lock_guard lock(m_mutex);
    std::string out;
    for (const Request &r : m_log)
        out += r.text(m_start) + '\n';
    return out;
}

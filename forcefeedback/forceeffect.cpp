/*
 * Turns an effect described in percent and milliseconds into the kernel's ff_effect. The static
 * builders store what they are given unchecked; limits are applied when length() and toKernel()
 * read the fields, so fields changed by hand are covered too. The kind decides which fields count
 * and which member of the kernel's union is filled. type(), length() and name() read the same
 * fields, so they describe the effect that toKernel() produces.
 */
#include "forceeffect.h"

#include <algorithm>

namespace {

// The kernel's directions: 0x4000 pushes to the left, 0xc000 to the right.
constexpr __u16 LeftDirection = 0x4000;
constexpr __u16 RightDirection = 0xc000;
// Durations beyond this are undefined in linux/input.h.
constexpr int LongestKernelMs = 0x7fff;

// 0..100 % of a motor's 16-bit magnitude.
__u16 magnitude(int percent)
{
    // Clamped before multiplying, so the product stays within int and the result within 16 bits.
    // Division rounds down: 50 % is 3276750 / 100 = 32767.
    return static_cast<__u16>(std::clamp(percent, 0, 100) * 0xffff / 100);
}

// -100..100 % of a signed 16-bit level.
__s16 level(int percent)
{
    // Symmetric, with -100 % giving -32767 and not -32768. Division rounds towards zero: -25 % is
    // -819175 / 100 = -8191.
    return static_cast<__s16>(std::clamp(percent, -100, 100) * 0x7fff / 100);
}

// A range check is enough because linux/input.h numbers square, triangle, sine and the two
// saw-teeth in a row, with FF_CUSTOM right after them.
bool isWaveform(unsigned waveform)
{
    // FF_CUSTOM needs samples that no driver takes.
    return waveform >= FF_SQUARE && waveform <= FF_SAW_DOWN;
}

} // namespace

ForceEffect ForceEffect::rumble(int strongPercent, int weakPercent, std::chrono::milliseconds duration)
{
    ForceEffect e;
    e.kind = Kind::Rumble;
    e.strongPercent = strongPercent;
    e.weakPercent = weakPercent;
    e.duration = duration;
    return e;
}

// An unknown waveform is kept as it is here; toKernel() and name() both treat it as a sine.
ForceEffect ForceEffect::periodic(unsigned waveform, int strengthPercent, int periodMs,
                                  std::chrono::milliseconds duration)
{
    ForceEffect e;
    e.kind = Kind::Periodic;
    e.waveform = waveform;
    e.strengthPercent = strengthPercent;
    e.periodMs = periodMs;
    e.duration = duration;
    return e;
}

ForceEffect ForceEffect::constant(Side side, int strengthPercent, std::chrono::milliseconds duration)
{
    ForceEffect e;
    e.kind = Kind::Constant;
    e.side = side;
    e.strengthPercent = strengthPercent;
    e.duration = duration;
    return e;
}

ForceEffect ForceEffect::ramp(int startPercent, int endPercent, std::chrono::milliseconds duration)
{
    ForceEffect e;
    e.kind = Kind::Ramp;
    e.startPercent = startPercent;
    e.endPercent = endPercent;
    e.duration = duration;
    return e;
}

// The kind is not checked: a timed kind passed here would play for the default duration, as held()
// goes by the kind alone.
ForceEffect ForceEffect::feel(Kind kind, int strengthPercent)
{
    ForceEffect e;
    e.kind = kind;
    e.strengthPercent = strengthPercent;
    return e;
}

bool ForceEffect::held() const
{
    return kind == Kind::Spring || kind == Kind::Damper || kind == Kind::Friction || kind == Kind::Inertia;
}

unsigned ForceEffect::type() const
{
    switch (kind) {
    case Kind::Rumble: return FF_RUMBLE;
    case Kind::Periodic: return FF_PERIODIC;
    case Kind::Constant: return FF_CONSTANT;
    case Kind::Ramp: return FF_RAMP;
    case Kind::Spring: return FF_SPRING;
    case Kind::Damper: return FF_DAMPER;
    case Kind::Friction: return FF_FRICTION;
    case Kind::Inertia: return FF_INERTIA;
    }
    return FF_RUMBLE;
}

// For a timed effect 9000 ms becomes 5000 and 0 or less becomes 1; a spring gives 0 whatever its
// duration says.
std::chrono::milliseconds ForceEffect::length() const
{
    if (held())
        return std::chrono::milliseconds(0);
    // Never 0: to the kernel that means "until stopped".
    return std::clamp(duration, std::chrono::milliseconds(1), LongestDuration);
}

ff_effect ForceEffect::toKernel() const
{
    ff_effect e{};
    e.type = static_cast<__u16>(type());
    e.id = -1;
    // Set for every kind and then cleared below for those without a side, so constant, ramp and
    // periodic need no line of their own.
    e.direction = side == Side::Left ? LeftDirection : RightDirection;
    // At most 5000 after length(), so the cast to 16 bits cuts nothing off.
    e.replay.length = static_cast<__u16>(length().count());
    switch (kind) {
    case Kind::Rumble:
        // Motors shake without pushing to a side, so the side field must not leak into a rumble.
        e.direction = 0;
        e.u.rumble.strong_magnitude = magnitude(strongPercent);
        e.u.rumble.weak_magnitude = magnitude(weakPercent);
        break;
    case Kind::Periodic:
        e.u.periodic.waveform = static_cast<__u16>(isWaveform(waveform) ? waveform : FF_SINE);
        // A period of 0 becomes 1 ms, and 40000 becomes 32767, the last defined value.
        e.u.periodic.period = static_cast<__u16>(std::clamp(periodMs, 1, LongestKernelMs));
        // level() would let a negative strength through and so reverse the push; the inner clamp
        // turns -30 into 0 and leaves the way it pushes to direction alone.
        e.u.periodic.magnitude = level(std::clamp(strengthPercent, 0, 100));
        break;
    case Kind::Constant:
        e.u.constant.level = level(std::clamp(strengthPercent, 0, 100));
        break;
    case Kind::Ramp:
        // Negative values pass here on purpose: a ramp from -25 to 25 % crosses zero and changes
        // sides midway.
        e.u.ramp.start_level = level(startPercent);
        e.u.ramp.end_level = level(endPercent);
        break;
    case Kind::Spring:
    case Kind::Damper:
    case Kind::Friction:
    case Kind::Inertia:
        // The same on both axes, centred, no dead band: a wheel uses the
        // first, a stick both. The direction means nothing to a condition.
        e.direction = 0;
        // By reference, since a copy would leave the union untouched. At 25 % the saturation is
        // 16383 of 65535 and the coefficient 8191 of 32767; centre and dead band stay 0 from the
        // initialisation of e.
        for (ff_condition_effect &c : e.u.condition) {
            c.right_saturation = c.left_saturation = magnitude(strengthPercent);
            c.right_coeff = c.left_coeff = level(std::clamp(strengthPercent, 0, 100));
        }
        break;
    }
    return e;
}

std::string ForceEffect::name() const
{
    const std::string to = side == Side::Left ? " to the left" : " to the right";
    switch (kind) {
    case Kind::Rumble: return "rumble";
    case Kind::Periodic:
        // The same fallback as in toKernel(), so the name matches the wave that is really sent;
        // FF_SINE itself has no case and takes the return below.
        switch (isWaveform(waveform) ? waveform : FF_SINE) {
        case FF_SQUARE: return "square wave";
        case FF_TRIANGLE: return "triangle wave";
        case FF_SAW_UP: return "rising saw-tooth wave";
        case FF_SAW_DOWN: return "falling saw-tooth wave";
        }
        return "sine wave";
    case Kind::Constant: return "constant force" + to;
    case Kind::Ramp: return "ramp";
    case Kind::Spring: return "spring";
    case Kind::Damper: return "damper";
    case Kind::Friction: return "friction";
    case Kind::Inertia: return "inertia";
    }
    return "effect";
}

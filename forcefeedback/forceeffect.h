#pragma once

#include <linux/input.h>

#include <chrono>
#include <string>

// One force-feedback effect as the user chooses it: what it feels like, in
// percent of the device's strength, and for how long. toKernel() turns it
// into the kernel's struct ff_effect, keeping every value within the safe
// limits below whatever was asked.
struct ForceEffect {
    enum class Kind {
        Rumble,   // the two motors of a pad: strong (heavy) and weak (light)
        Periodic, // a wave (sine, square, ...) pushing back and forth
        Constant, // a steady pull to one side
        Ramp,     // a pull that changes steadily from start to end
        Spring,   // "feels": a spring back to the centre,
        Damper,   //   resistance that grows with speed,
        Friction, //   resistance to any movement,
        Inertia,  //   resistance to changes of speed
    };
    // Which way a wheel or stick is pushed.
    enum class Side { Left, Right };

    // Safe defaults: a pad's rumble at half strength, and every force a
    // wheel exerts at a quarter (a wheel at full force can hurt a wrist).
    static constexpr int RumbleDefaultPercent = 50;
    static constexpr int ForceDefaultPercent = 25;
    static constexpr std::chrono::milliseconds DefaultDuration{500};
    // Timed effects never run longer than this; feels run until stopped.
    static constexpr std::chrono::milliseconds LongestDuration{5000};
    static constexpr int DefaultPeriodMs = 100;

    Kind kind = Kind::Rumble;
    // Rumble: the motors, 0..100 %.
    int strongPercent = RumbleDefaultPercent;
    int weakPercent = RumbleDefaultPercent;
    // Periodic, constant and the feels: 0..100 %.
    int strengthPercent = ForceDefaultPercent;
    // Periodic: FF_SQUARE, FF_TRIANGLE, FF_SINE, FF_SAW_UP or FF_SAW_DOWN,
    // and the wave's period.
    unsigned waveform = FF_SINE;
    int periodMs = DefaultPeriodMs;
    // Ramp: -100..100 %, negative pulling the other way.
    int startPercent = -ForceDefaultPercent;
    int endPercent = ForceDefaultPercent;
    // Constant, ramp and periodic: the way it pushes.
    Side side = Side::Left;
    // Timed effects: 1 ms to LongestDuration; feels ignore it.
    std::chrono::milliseconds duration = DefaultDuration;

    static ForceEffect rumble(int strongPercent = RumbleDefaultPercent, int weakPercent = RumbleDefaultPercent,
                              std::chrono::milliseconds duration = DefaultDuration);
    static ForceEffect periodic(unsigned waveform, int strengthPercent = ForceDefaultPercent,
                                int periodMs = DefaultPeriodMs, std::chrono::milliseconds duration = DefaultDuration);
    static ForceEffect constant(Side side, int strengthPercent = ForceDefaultPercent,
                                std::chrono::milliseconds duration = DefaultDuration);
    static ForceEffect ramp(int startPercent, int endPercent, std::chrono::milliseconds duration = DefaultDuration);
    // Spring, Damper, Friction or Inertia.
    static ForceEffect feel(Kind kind, int strengthPercent = ForceDefaultPercent);

    // A feel plays until it is stopped; everything else for its duration.
    bool held() const;
    // FF_RUMBLE, FF_PERIODIC, ...: the type the device must declare.
    unsigned type() const;
    // How long it plays: the duration within its limits, or 0 for a feel
    // (the kernel's "until stopped").
    std::chrono::milliseconds length() const;
    // The kernel's effect, to upload as a new one (id -1).
    ff_effect toKernel() const;
    // "rumble", "sine wave", "constant force to the left", "spring", ...
    std::string name() const;
};

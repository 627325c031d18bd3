#pragma once

#include "devicedescription.h"
#include "forceeffect.h"
#include "forcefeedbackoutcome.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <map>
#include <string>
#include <vector>

// Plays force-feedback effects on one evdev node, safely.
//
// Reading a device never needs to write to it, so the node is opened for
// writing only when the user asks for an effect or a setting, on a
// descriptor of its own (read-write, non-blocking, close-on-exec; never
// the descriptor the device is read through), and closed again as soon as
// nothing plays: after a timed effect's end, a stop, or stopAll(). Closing
// makes the kernel stop and remove every effect uploaded through it, so
// neither a forgotten effect nor a crash can leave a wheel pulling. The
// destructor stops everything.
//
// Timed effects play for their duration (at most ForceEffect::
// LongestDuration), the feels (spring, damper, friction, inertia) until
// stop(). Every call says what happened, in words for the user.
class ForceFeedbackPlayer : public QObject
{
    Q_OBJECT

public:
    // The device at devnode, as description says it is. Opens nothing.
    ForceFeedbackPlayer(std::string devnode, DeviceDescription description, QObject *parent = nullptr);
    ~ForceFeedbackPlayer() override;
    ForceFeedbackPlayer(const ForceFeedbackPlayer &) = delete;
    ForceFeedbackPlayer &operator=(const ForceFeedbackPlayer &) = delete;

    const std::string &devnode() const { return m_devnode; }
    const DeviceDescription &description() const { return m_description; }
    // Whether the device declares what effect needs: its type, and a
    // periodic effect's waveform.
    bool declares(const ForceEffect &effect) const;

    // Uploads effect and plays it once. An effect of the same type that
    // plays already is replaced, never joined: the kernel adds effects
    // together, so two pulls of a quarter would pull at half. It is
    // updated in place where the kernel can (the same type and waveform),
    // else stopped and removed first; the outcome names it.
    ForceFeedbackOutcome play(const ForceEffect &effect);
    // Stops and removes one effect that play() started.
    ForceFeedbackOutcome stop(int effectId);
    // Stops and removes every effect, and closes the node.
    ForceFeedbackOutcome stopAll();
    // The strength of every effect, 0..100 % (FF_GAIN).
    ForceFeedbackOutcome setGain(int percent);
    // How hard the device centres itself when no effect plays, 0..100 %
    // (FF_AUTOCENTER). Both are settings of the device, which keeps them
    // after the node is closed.
    ForceFeedbackOutcome setAutocenter(int percent);

    // The effects playing now, by id.
    std::vector<int> playing() const;
    // Whether the node is open for writing: only while something plays.
    bool isOpen() const { return m_fd >= 0; }

signals:
    // A timed effect reached its end and was stopped and removed.
    void effectEnded(int effectId);
    // The node was closed for writing.
    void closed();

private:
    struct Playing {
        ForceEffect effect;
        bool timed;
        std::chrono::steady_clock::time_point end;
    };

    int open();
    // The effect playing that one of effect's type replaces, if any.
    std::map<int, Playing>::iterator sameType(const ForceEffect &effect);
    void closeIfIdle(bool tell = true);
    int writeEvent(unsigned code, int value);
    void remove(int effectId);
    ForceFeedbackOutcome setting(unsigned code, const char *what, int percent);
    void endDue();
    void scheduleEnd();

    std::string m_devnode;
    DeviceDescription m_description;
    int m_fd = -1;
    std::map<int, Playing> m_playing;
    QTimer m_endTimer;
};

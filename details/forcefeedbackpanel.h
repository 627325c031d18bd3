#pragma once

#include "forceeffect.h"
#include "forcefeedbackoutcome.h"
#include "ui_forcefeedbackpanel.h"

#include <QGroupBox>
#include <QList>

#include <map>
#include <memory>
#include <string>

struct DeviceDescription;
class ForceFeedbackPlayer;

// The force-feedback part of the device details: a Play control for each
// effect the device declares, with what that effect needs, the gain and
// auto-centre where declared, one Stop for everything, and in words what
// became of each request. Gain and auto-centre are the device's settings,
// which it does not tell: every device shown starts them at the values
// the form gives, and says so. Nothing reaches the device but what the user
// asks for here. Every device at the ID gets a player of its own; closing
// the part (unchecking it), stopAll() or losing the device stops every
// effect at once. Hidden for a device that declares no effect.
class ForceFeedbackPanel : public QGroupBox, public Ui::ForceFeedbackPanel
{
    Q_OBJECT

public:
    explicit ForceFeedbackPanel(QWidget *parent = nullptr);
    ~ForceFeedbackPanel() override;

    // The device at devnode as description tells it, or none (an empty
    // devnode): stops what the last one played and makes a new player.
    void setDevice(const std::string &devnode, const DeviceDescription &description);
    // The player of the device shown; nullptr without force feedback.
    ForceFeedbackPlayer *player() const { return m_player.get(); }
    // The duration the timed effects play for, as chosen.
    std::chrono::milliseconds duration() const;

public slots:
    // Ends every effect and switches the feels off.
    void stopAll();

private:
    void play(const ForceEffect &effect);
    void feelToggled(ForceEffect::Kind kind, QPushButton *button, bool on);
    void releaseFeels();
    // The rows for what the device declares, while the part is open.
    void showRows();
    void tell(const ForceFeedbackOutcome &outcome);
    // The sliders back at their start, and the note that says what that
    // start is, for a device that has those settings. Writes nothing.
    void startSettings(bool gain, bool autocenter);
    static void showPercent(QLabel *label, int percent);

    std::unique_ptr<ForceFeedbackPlayer> m_player;
    // The feels playing, by kind: the effect ids their buttons stop.
    std::map<ForceEffect::Kind, int> m_feels;
    QList<QWidget *> m_rows; // those for what the device declares
    // Where the form starts the sliders.
    int m_gainStart = 0;
    int m_autocenterStart = 0;
};

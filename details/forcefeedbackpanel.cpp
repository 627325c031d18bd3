/*
 * Connects a form's controls to a ForceFeedbackPlayer, which setDevice() makes anew for each
 * device that declares an effect. A button builds a ForceEffect from the spin boxes, the player
 * plays it, and tell() shows the outcome. Timed effects carry duration(), while a feel lasts until
 * its button is switched off, so m_feels keeps its effect id. m_player is null when there is
 * nothing to play on, and the methods test for that. Feel buttons and sliders put back by code
 * have their signals blocked, so that the change is not taken for a request.
 */
#include "forcefeedbackpanel.h"

#include "devicedescription.h"
#include "eventcodename.h"
#include "forcefeedbackplayer.h"

#include <linux/input.h>

#include <algorithm>
#include <cmath>
#include <tuple>

ForceFeedbackPanel::ForceFeedbackPanel(QWidget *parent) : QGroupBox(parent)
{
    setupUi(this);
    connect(rumbleButton, &QPushButton::clicked, this, [this] {
        play(ForceEffect::rumble(strongSpin->value(), weakSpin->value(), duration()));
    });
    connect(periodicButton, &QPushButton::clicked, this, [this] {
        // The waveform's code travels as the item's data, which setDevice() sets.
        play(ForceEffect::periodic(waveformCombo->currentData().toUInt(), periodicStrengthSpin->value(),
                                   periodSpin->value(), duration()));
    });
    connect(constantButton, &QPushButton::clicked, this, [this] {
        // Index 0 is left; every other index counts as right, also the -1 of an empty selection.
        const auto side = sideCombo->currentIndex() == 0 ? ForceEffect::Side::Left : ForceEffect::Side::Right;
        play(ForceEffect::constant(side, constantStrengthSpin->value(), duration()));
    });
    connect(rampButton, &QPushButton::clicked, this, [this] {
        play(ForceEffect::ramp(rampStartSpin->value(), rampEndSpin->value(), duration()));
    });
    const std::pair<QPushButton *, ForceEffect::Kind> feels[] = {{springButton, ForceEffect::Kind::Spring},
                                                                 {damperButton, ForceEffect::Kind::Damper},
                                                                 {frictionButton, ForceEffect::Kind::Friction},
                                                                 {inertiaButton, ForceEffect::Kind::Inertia}};
    // Button and kind are copied into the slot, since the array ends with the constructor.
    for (const auto &[button, kind] : feels)
        connect(button, &QPushButton::toggled, this,
                [this, button = button, kind = kind](bool on) { feelToggled(kind, button, on); });
    connect(stopButton, &QPushButton::clicked, this, &ForceFeedbackPanel::stopAll);

    // Taken from the form before the sliders can move; each later device starts from these values.
    m_gainStart = gainSlider->value();
    m_autocenterStart = autocenterSlider->value();
    // A slider dragged sets its value once, where it is let go; keys and
    // clicks on the groove set each step.
    for (QSlider *slider : {gainSlider, autocenterSlider}) {
        QLabel *value = slider == gainSlider ? gainValue : autocenterValue;
        auto apply = [this, slider] {
            if (!m_player)
                return;
            tell(slider == gainSlider ? m_player->setGain(slider->value())
                                      : m_player->setAutocenter(slider->value()));
        };
        // In a drag from 50 to 80 the label follows every step, but only the 80 is sent, by
        // sliderReleased. A key press finds the slider not held down and is sent from here.
        connect(slider, &QSlider::valueChanged, this, [slider, value, apply](int percent) {
            showPercent(value, percent);
            if (!slider->isSliderDown())
                apply();
        });
        connect(slider, &QSlider::sliderReleased, this, apply);
    }
    // Closing the part stops everything in it.
    connect(this, &QGroupBox::toggled, this, [this](bool open) {
        if (!open)
            stopAll();
        showRows();
    });
    setVisible(false);
}

// The child widgets still exist at this point, as the base class deletes them later, so stopAll()
// can still use the buttons and the label.
ForceFeedbackPanel::~ForceFeedbackPanel()
{
    // The player's end stops everything too; this also says so.
    stopAll();
}

std::chrono::milliseconds ForceFeedbackPanel::duration() const
{
    // The spin box holds seconds, so 1.5 gives 1500 ms. Rounding keeps a product that lands just
    // below a whole number from losing a millisecond.
    return std::chrono::milliseconds(std::lround(durationSpin->value() * 1000));
}

void ForceFeedbackPanel::setDevice(const std::string &devnode, const DeviceDescription &description)
{
    // A new device opens the part again, with every control at rest.
    setChecked(true);
    // The ids in m_feels belong to the old player, so they are forgotten before it goes.
    releaseFeels();
    // The old player's end stops and removes whatever it played.
    m_player.reset();
    outcomeLabel->clear();
    const auto has = [&description](unsigned code) { return description.hasForceFeedback(code); };
    // FF_GAIN and FF_AUTOCENTER lie above FF_EFFECT_MAX. A device that declares only those has no
    // effect to play, gets no player and stays hidden.
    const bool any = !devnode.empty()
                     && std::any_of(description.forceFeedback.begin(), description.forceFeedback.end(),
                                    [](unsigned code) { return code >= FF_EFFECT_MIN && code <= FF_EFFECT_MAX; });
    if (any)
        m_player = std::make_unique<ForceFeedbackPlayer>(devnode, description);

    // Emptied first, or the last device's waveforms would remain. It is filled before the rows are
    // chosen, because periodicRow needs at least one entry. FF_CUSTOM is skipped, as it plays
    // samples supplied by the caller and this form has none.
    waveformCombo->clear();
    for (unsigned code = FF_WAVEFORM_MIN; code <= FF_WAVEFORM_MAX; ++code)
        if (code != FF_CUSTOM && has(code))
            waveformCombo->addItem(QString::fromStdString(eventCodeName(EV_FF, code)), code);
    // One declared feel is enough to show feelRow, so the buttons of the others are hidden one by
    // one.
    springButton->setVisible(has(FF_SPRING));
    damperButton->setVisible(has(FF_DAMPER));
    frictionButton->setVisible(has(FF_FRICTION));
    inertiaButton->setVisible(has(FF_INERTIA));
    m_rows.clear();
    // Without an effect m_rows stays empty, and showRows() then hides everything.
    if (any) {
        const std::pair<QWidget *, bool> rows[] = {
            {rumbleRow, has(FF_RUMBLE)},
            {periodicRow, has(FF_PERIODIC) && waveformCombo->count() > 0},
            {constantRow, has(FF_CONSTANT)},
            {rampRow, has(FF_RAMP)},
            {feelRow, has(FF_SPRING) || has(FF_DAMPER) || has(FF_FRICTION) || has(FF_INERTIA)},
            {gainRow, has(FF_GAIN)},
            {autocenterRow, has(FF_AUTOCENTER)},
            {settingsNote, has(FF_GAIN) || has(FF_AUTOCENTER)},
            {commandRow, true},
            {outcomeLabel, true},
        };
        for (const auto &[row, declared] : rows)
            if (declared)
                m_rows << row;
    }
    startSettings(has(FF_GAIN), has(FF_AUTOCENTER));
    showRows();
    setVisible(any);
}

void ForceFeedbackPanel::startSettings(bool gain, bool autocenter)
{
    // Quietly: only the user's move of a slider reaches the device.
    for (auto [slider, label, start] : {std::tuple(gainSlider, gainValue, m_gainStart),
                                        std::tuple(autocenterSlider, autocenterValue, m_autocenterStart)}) {
        // Unblocked, setValue() would emit valueChanged, whose slot writes to the device when the
        // slider is not held down. The block silences the label too, hence the direct
        // showPercent().
        const QSignalBlocker quiet(slider);
        slider->setValue(start);
        showPercent(label, start);
    }
    // Starts of 100 and 0 with both settings declared give "Gain starts at 100 % and auto-centre
    // at 0 %". Without gain, the auto-centre part opens the sentence and takes its capital.
    QStringList starts;
    if (gain)
        starts << tr("Gain starts at %1 %").arg(m_gainStart);
    if (autocenter)
        starts << (gain ? tr("auto-centre at %1 %") : tr("Auto-centre starts at %1 %")).arg(m_autocenterStart);
    settingsNote->setText(
        starts.isEmpty() ? QString()
                         : tr("%1 for each device shown, not read from it (a device does not tell its own "
                              "settings); a slider sets the device when moved.")
                               .arg(starts.join(tr(" and "))));
}

void ForceFeedbackPanel::showPercent(QLabel *label, int percent)
{
    label->setText(QStringLiteral("%1 %").arg(percent));
}

void ForceFeedbackPanel::showRows()
{
    // A direct child that is not in m_rows is hidden, so a row added to the form has to be listed
    // in setDevice() to show. Unchecking a QGroupBox only disables its contents; hiding them is
    // done here.
    for (QWidget *row : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        row->setVisible(isChecked() && m_rows.contains(row));
}

void ForceFeedbackPanel::stopAll()
{
    // The buttons go up quietly, because the player ends all effects in one call and the feels
    // need no stop of their own.
    releaseFeels();
    if (m_player)
        tell(m_player->stopAll());
}

void ForceFeedbackPanel::play(const ForceEffect &effect)
{
    if (m_player)
        tell(m_player->play(effect));
}

void ForceFeedbackPanel::feelToggled(ForceEffect::Kind kind, QPushButton *button, bool on)
{
    if (!m_player)
        return;
    if (on) {
        const ForceFeedbackOutcome outcome = m_player->play(ForceEffect::feel(kind, feelStrengthSpin->value()));
        tell(outcome);
        if (outcome.ok()) {
            m_feels[kind] = outcome.effectId;
        } else {
            // A feel that did not start has no id to stop, so its button goes back up, without
            // calling feelToggled() again.
            const QSignalBlocker quiet(button);
            button->setChecked(false);
        }
        return;
    }
    // With no id stored there is nothing to stop, and the last outcome stays on show.
    const auto playing = m_feels.find(kind);
    if (playing == m_feels.end())
        return;
    // Copied before erase(), which invalidates the iterator.
    const int id = playing->second;
    m_feels.erase(playing);
    tell(m_player->stop(id));
}

void ForceFeedbackPanel::releaseFeels()
{
    // Forgets the ids without telling the device. Both callers end the effects themselves:
    // stopAll() through the player, setDevice() by dropping it.
    m_feels.clear();
    for (QPushButton *button : {springButton, damperButton, frictionButton, inertiaButton}) {
        const QSignalBlocker quiet(button);
        button->setChecked(false);
    }
}

void ForceFeedbackPanel::tell(const ForceFeedbackOutcome &outcome)
{
    outcomeLabel->setText(QString::fromStdString(outcome.text()));
}

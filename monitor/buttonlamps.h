#pragma once

#include <array>
#include <cstdint>

class Lamp;
class QWidget;

// The 16 button lamps, indexed 1 to 16: lamp i shows button i, bit i - 1 of
// the position record's button mask.
class ButtonLamps
{
public:
    static constexpr int Count = 16;

    // Makes the lamps as children of buttonsBox, in ascending order.
    void create(QWidget *buttonsBox);

    Lamp *operator[](int i) const { return m_lamps.at(i - 1); }

    void hideAll();
    // Paints every lamp in the face colour, keeping its visibility.
    void faceAll();
    // Shows lamps 1..numButtons lit (lime) or unlit (green), hides the rest.
    void showButtons(std::uint32_t numButtons, std::uint32_t buttons);

private:
    std::array<Lamp *, Count> m_lamps{};
};

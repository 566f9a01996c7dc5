#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orv
{
// The theme being drawn: true draws the dark colours. Message thread only, shared by every instance,
// so each window sets it to its own theme before it paints.
extern bool darkMode;

// One palette role with its dark and light value (ARGB).
struct ThemeColour
{
    juce::uint32 dark;
    juce::uint32 light;

    juce::Colour forTheme(bool useDark) const { return juce::Colour(useDark ? dark : light); }

    // The value for the theme in force now; read at paint time so a switch shows at the next repaint.
    juce::Colour colour() const { return forTheme(darkMode); }
};

// The kit's colours by role.
struct Palette
{
    static constexpr ThemeColour panelFill{0xff161513, 0xff20211d};
    static constexpr ThemeColour outline{0xff433c34, 0xff3a3b35};
    static constexpr ThemeColour text{0xffe9dac2, 0xffdddad0};
    static constexpr ThemeColour mutedText{0xff8a8074, 0xff8a8074};
    static constexpr ThemeColour secondaryText{0xffb4ae9f, 0xff55534b};
    static constexpr ThemeColour titleText{0xffefe9dc, 0xff242420};
    static constexpr ThemeColour accent{0xffec6b21, 0xffec6b21};
    static constexpr ThemeColour highlight{0xffff843d, 0xffff843d};
    static constexpr ThemeColour textOnAccent{0xff2a1206, 0xff2a1206};
    static constexpr ThemeColour divider{0xff34302a, 0xff2e2f2a};
    static constexpr ThemeColour rule{0xff2a2826, 0xffa9a69c};
    static constexpr ThemeColour neutral{0xff413f3d, 0xff8e897f};
    static constexpr ThemeColour grainBase{0xff1d1c1b, 0xffc5c3ba};
    static constexpr ThemeColour grainLight{0xff272524, 0xffdeddd5};
    static constexpr ThemeColour knobBackdrop{0xffb4b0a8, 0xffb4b0a8};
    static constexpr ThemeColour knobTick{0xd98a8478, 0xd92f2e29};
    static constexpr ThemeColour sliderTrack{0xff5c351e, 0xff5c351e};
    static constexpr ThemeColour waveLabel{0xffaea79f, 0xffaea79f};

    // The divider lines of the name box, the OUTPUT panel and the browser's tab row.
    static constexpr float brightDividerAmount = 0.35f;
    static juce::Colour brightDivider() { return divider.colour().brighter(brightDividerAmount); }
};
} // namespace orv

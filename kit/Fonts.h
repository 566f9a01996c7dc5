#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>

namespace orv
{
// The kit's "ORV UI Sans" family: three embedded weights (Manrope Regular 400, SemiBold 600, Bold 700)
// turned into typefaces once per live cache. Every text of the kit and the window uses these fonts.
namespace Fonts
{
// Typefaces by the address of their embedded font data. Message thread only, apart from getShared.
class TypefaceCache
{
public:
    // The live cache, or a new empty one when nobody holds it any more.
    static std::shared_ptr<TypefaceCache> getShared();

    juce::Typeface::Ptr getTypeface(const void* data, size_t size);

private:
    std::map<const void*, juce::Typeface::Ptr> typefaces;
};

juce::Typeface::Ptr getTypeface(const void* data, size_t size);

juce::Typeface::Ptr semiBoldTypeface();
juce::Typeface::Ptr boldTypeface();
juce::Typeface::Ptr regularTypeface();

juce::Font semiBold(float height);
juce::Font bold(float height);
juce::Font regular(float height);
} // namespace Fonts
} // namespace orv

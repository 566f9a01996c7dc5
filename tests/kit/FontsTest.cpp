/*
 * Checks that fonts of one weight share a typeface while a cache holder lives, that bold draws
 * more ink than regular, and that a font outlives the cache it came from. Each test keeps the
 * shared cache in a local while it makes fonts, and typefaces are compared by pointer.
 */
#include "kit/Fonts.h"

#include <gtest/gtest.h>

namespace
{
// Draws a word on a transparent image and counts the pixels with any alpha, soft edges included,
// so heavier strokes give a higher number.
int inkedPixels(const juce::Font& font)
{
    juce::Image image(juce::Image::ARGB, 120, 40, true);
    juce::Graphics g(image);
    g.setColour(juce::Colours::white);
    g.setFont(font);
    g.drawText("KICK", image.getBounds(), juce::Justification::centred, false);

    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
    return count;
}
} // namespace

TEST(Fonts, OneTypefacePerWeightWhileTheCacheLives)
{
    const auto holder = orv::Fonts::TypefaceCache::getShared();
    EXPECT_EQ(holder, orv::Fonts::TypefaceCache::getShared());

    const auto regular = orv::Fonts::regular(17.0f).getTypefacePtr();
    const auto semiBold = orv::Fonts::semiBold(11.0f).getTypefacePtr();
    const auto bold = orv::Fonts::bold(88.0f).getTypefacePtr();

    EXPECT_EQ(regular, orv::Fonts::regular(13.0f).getTypefacePtr());
    EXPECT_EQ(regular, orv::Fonts::regularTypeface());
    EXPECT_EQ(semiBold, orv::Fonts::semiBoldTypeface());
    EXPECT_EQ(bold, orv::Fonts::boldTypeface());
    EXPECT_NE(regular, semiBold);
    EXPECT_NE(semiBold, bold);
    EXPECT_NE(regular, bold);

    EXPECT_EQ(regular->getName(), "Manrope");
    EXPECT_FLOAT_EQ(orv::Fonts::bold(12.5f).getHeight(), 12.5f);
}

TEST(Fonts, WeightsDrawDifferentlyFromTheSameHeight)
{
    const auto holder = orv::Fonts::TypefaceCache::getShared();
    const int regular = inkedPixels(orv::Fonts::regular(24.0f));
    const int bold = inkedPixels(orv::Fonts::bold(24.0f));

    EXPECT_GT(regular, 50);
    EXPECT_GT(bold, regular);
}

TEST(Fonts, CacheIsRebuiltAfterTheLastHolderAndOldFontsStillDraw)
{
    juce::Font earlier;
    juce::Typeface* earlierTypeface = nullptr;
    std::weak_ptr<orv::Fonts::TypefaceCache> firstCache;
    {
        // The last holder goes at the end of this scope. The font in earlier keeps its typeface
        // but must not keep the cache.
        const auto holder = orv::Fonts::TypefaceCache::getShared();
        firstCache = holder;
        earlier = orv::Fonts::bold(24.0f);
        earlierTypeface = earlier.getTypefacePtr().get();
    }
    EXPECT_TRUE(firstCache.expired());

    const auto next = orv::Fonts::TypefaceCache::getShared();
    // earlier still owns the old typeface, so its address cannot have been reused and a different
    // pointer does mean a new typeface.
    EXPECT_NE(orv::Fonts::bold(24.0f).getTypefacePtr().get(), earlierTypeface);
    EXPECT_EQ(earlier.getTypefacePtr().get(), earlierTypeface);
    EXPECT_GT(inkedPixels(earlier), 50);
}

/*
 * Checks when the texture is redrawn, that its grain is repeatable, and that its colours and
 * shading stay in range. Images are compared in two ways: operator== tells whether two share one
 * pixel buffer, which shows caching, and samePixels compares colours, which shows equal content.
 * The theme is a global flag, so the fixture sets it back to light after each test.
 */
#include "kit/GrainTexture.h"
#include "kit/Palette.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
class GrainTextureTest : public testing::Test
{
protected:
    void TearDown() override { orv::darkMode = false; }
};

bool samePixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// The rows must lie inside the image and be at least one, as the sum is divided by their pixel
// count.
double meanBrightness(const juce::Image& image, int firstRow, int rows)
{
    double sum = 0.0;
    for (int y = firstRow; y < firstRow + rows; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt(x, y).getBrightness();
    return sum / (rows * image.getWidth());
}
} // namespace

TEST_F(GrainTextureTest, RebuiltOnlyForANewSizeOrTheme)
{
    orv::GrainTexture texture;
    const auto first = texture.getImage(400, 710);
    EXPECT_EQ(first.getFormat(), juce::Image::RGB);
    EXPECT_EQ(first.getBounds(), juce::Rectangle<int>(0, 0, 400, 710));
    // The same pixel data, not a copy.
    EXPECT_TRUE(texture.getImage(400, 710) == first);

    const auto resized = texture.getImage(300, 532);
    EXPECT_FALSE(resized == first);
    EXPECT_EQ(resized.getWidth(), 300);

    orv::darkMode = true;
    const auto dark = texture.getImage(300, 532);
    EXPECT_FALSE(dark == resized);
    EXPECT_TRUE(texture.getImage(300, 532) == dark);
    EXPECT_LT(meanBrightness(dark, 0, 532), 0.2);
    EXPECT_GT(meanBrightness(resized, 0, 532), 0.7);

    // Zero and negative sizes are raised to 1 by 1 instead of giving an invalid image.
    const auto tiny = texture.getImage(0, -5);
    EXPECT_EQ(tiny.getBounds(), juce::Rectangle<int>(0, 0, 1, 1));
}

TEST_F(GrainTextureTest, SameSizeAndThemeGiveTheSameImage)
{
    for (const bool dark : {false, true})
    {
        orv::darkMode = dark;
        // Two separate objects, so equal pixels mean that the grain does not come from a seed that
        // changes per object.
        orv::GrainTexture a, b;
        EXPECT_TRUE(samePixels(a.getImage(400, 710), b.getImage(400, 710))) << dark;
    }

    // Rebuilding after a theme round trip gives the first image back, pixel for pixel.
    orv::darkMode = false;
    orv::GrainTexture texture;
    const auto light = texture.getImage(200, 120);
    // A deep copy, since light may share its pixels with the texture and would then be no
    // independent record.
    const auto kept = light.createCopy();
    orv::darkMode = true;
    const auto dark = texture.getImage(200, 120);
    EXPECT_FALSE(samePixels(dark, kept));
    orv::darkMode = false;
    EXPECT_TRUE(samePixels(texture.getImage(200, 120), kept));
}

TEST_F(GrainTextureTest, GrainStaysNearTheBaseWithLighterSpecksAndAFaintShading)
{
    orv::GrainTexture texture;
    const auto image = texture.getImage(400, 710);
    const auto base = orv::Palette::grainBase.forTheme(false);
    const auto light = orv::Palette::grainLight.forTheme(false);

    // Every pixel lies between the base and a little beyond the light colour (the shading lifts it);
    // most stay close to the base, with lighter specks.
    std::set<juce::uint32> distinct;
    double greenSum = 0.0;
    int brightestGreen = 0;
    for (int y = 0; y < 710; ++y)
        for (int x = 0; x < 400; ++x)
        {
            const auto c = image.getPixelAt(x, y);
            distinct.insert(c.getARGB());
            EXPECT_GE(c.getGreen(), base.getGreen() - 2);
            EXPECT_LE(c.getGreen(), std::min(255, light.getGreen() + 6));
            greenSum += c.getGreen();
            brightestGreen = std::max(brightestGreen, int(c.getGreen()));
        }
    const double meanGreen = greenSum / (400 * 710);
    EXPECT_GT(distinct.size(), 20u);
    // The mean must lie 1 to 7 steps above the base and the brightest pixel at least 3 above the
    // mean, so an even fill fails.
    EXPECT_NEAR(meanGreen, base.getGreen() + 4.0, 3.0);
    EXPECT_GE(brightestGreen - meanGreen, 3.0);

    // Brightest around 28 % of the height, dimmest at the bottom.
    const double nearPeak = meanBrightness(image, 190, 20);
    const double top = meanBrightness(image, 0, 20);
    const double bottom = meanBrightness(image, 690, 20);
    EXPECT_GT(nearPeak, top);
    EXPECT_GT(top, bottom);
    // 1.022 / 0.997 is about 1.025, so ratios from 1.015 to 1.035 pass. The peak rows 190 to 209
    // surround 28 % of 710, about 199.
    EXPECT_NEAR(nearPeak / bottom, 1.022 / 0.997, 0.01);
}

// The committed images from tools/KitImageGenerator.cpp, as the kit and the window decode them.
#include "BinaryData.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
juce::Image decode(const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom(data, static_cast<size_t>(size));
}
} // namespace

TEST(KitImages, KnobFaceStaysInsideTheBackdropDisc)
{
    const auto image = decode(ZubBinary::knob_face_png, ZubBinary::knob_face_pngSize);
    ASSERT_TRUE(image.isValid());
    ASSERT_EQ(image.getWidth(), 512);
    ASSERT_EQ(image.getHeight(), 512);
    EXPECT_TRUE(image.hasAlphaChannel());

    // The backdrop behind the face has radius 0.98 x 0.957 of the half side: about 240 px here.
    const float backdropRadius = 256.0f * 0.98f * 0.957f;
    int outsideInk = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            if (std::hypot(x + 0.5f - 256.0f, y + 0.5f - 256.0f) > backdropRadius - 2.0f)
                outsideInk += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_EQ(outsideInk, 0);

    EXPECT_EQ(image.getPixelAt(256, 256).getAlpha(), 255);
    EXPECT_EQ(image.getPixelAt(256, 256 - 220).getAlpha(), 255);
}

TEST(KitImages, GrainOverlayIsOneWarmGreyWithAFineLowAlpha)
{
    const auto image = decode(ZubBinary::grain_overlay_png, ZubBinary::grain_overlay_pngSize);
    ASSERT_TRUE(image.isValid());
    ASSERT_EQ(image.getWidth(), 960);
    ASSERT_EQ(image.getHeight(), 640);

    int lowest = 255, highest = 0;
    double sum = 0.0, neighbourDifference = 0.0;
    int greyMismatches = 0;
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 960; ++x)
        {
            const auto c = image.getPixelAt(x, y);
            lowest = std::min(lowest, int(c.getAlpha()));
            highest = std::max(highest, int(c.getAlpha()));
            sum += c.getAlpha();
            if (x > 0)
                neighbourDifference +=
                    std::abs(int(c.getAlpha()) - int(image.getPixelAt(x - 1, y).getAlpha()));

            // Decoding premultiplies, so the colour is only recoverable to within the alpha's precision.
            if (c.getAlpha() >= 40 && (std::abs(c.getRed() - 150) > 4 || std::abs(c.getGreen() - 146) > 4 ||
                                       std::abs(c.getBlue() - 138) > 4))
                ++greyMismatches;
        }

    EXPECT_EQ(lowest, 8);
    EXPECT_EQ(highest, 60);
    EXPECT_NEAR(sum / (960.0 * 640.0), 44.0, 1.5);
    EXPECT_EQ(greyMismatches, 0);
    // A grain, not a flat wash, yet neighbours stay alike.
    const double meanStep = neighbourDifference / (959.0 * 640.0);
    EXPECT_GT(meanStep, 1.0);
    EXPECT_LT(meanStep, 10.0);
}

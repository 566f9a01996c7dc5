/*
 * Paints the grain background into an image and hands the same image out again while size and
 * theme stay unchanged. A rebuild walks the pixels row by row, drawing from one random sequence,
 * so the order of the random calls decides the pattern.
 */
#include "kit/GrainTexture.h"

#include "kit/Palette.h"

namespace orv
{
namespace
{
constexpr juce::int64 seed = 5181447;

// Vertical shading: 1 + depth x cos((row / height - peak) x spread), brightest at 28 % of the height.
constexpr float shadeDepth = 0.022f;
constexpr float shadePeak = 0.28f;
constexpr float shadeSpread = 2.4f;

// The walk along a row and the grain amount made from it.
constexpr float walkStep = 0.55f;
constexpr float walkDamping = 0.86f;
constexpr float walkOffset = 0.07f;
constexpr float grainJitter = 0.1f;
constexpr float grainFromWalk = 0.2f;
constexpr float grainOffset = -0.02f;
} // namespace

juce::Image GrainTexture::getImage(int w, int h)
{
    if (image.isValid() && w == width && h == height && dark == darkMode)
        return image;

    width = std::max(w, 1);
    height = std::max(h, 1);
    dark = darkMode;
    image = juce::Image(juce::Image::RGB, width, height, false);

    const auto base = Palette::grainBase.colour();
    const auto light = Palette::grainLight.colour();
    // Seeded anew for each rebuild, so the same size and theme give the same grain again.
    juce::Random random(seed);
    {
        // The inner scope ends the pixel access before the image is returned.
        const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);

        for (int i = 0; i < height; ++i)
        {
            const float shade =
                1.0f +
                shadeDepth *
                    std::cos((static_cast<float>(i) / static_cast<float>(height) - shadePeak) * shadeSpread);
            float v = random.nextFloat();

            for (int j = 0; j < width; ++j)
            {
                // The damping and offset pull the walk towards 0.5, since 0.5 x 0.86 + 0.07 = 0.5;
                // a step adds at most about 0.24 either way.
                v = juce::jlimit(0.0f, 1.0f,
                                 ((random.nextFloat() - 0.5f) * walkStep + v) * walkDamping + walkOffset);
                const float t = juce::jlimit(
                    0.0f, 1.0f, (random.nextFloat() - 0.5f) * grainJitter + v * grainFromWalk + grainOffset);
                pixels.setPixelColour(j, i, base.interpolatedWith(light, t).withMultipliedBrightness(shade));
            }
        }
    }
    return image;
}
} // namespace orv

// Draws the kit's two images and writes them as PNG files into the folder given on the command line:
// knob_face.png (512 x 512, the knob seen from above, without pointer) and grain_overlay.png
// (960 x 640, one warm grey whose alpha varies as a fine grain). The output is the same on every run;
// the PNGs are committed in resources/, so this is run by hand after a change to the drawing.
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr int knobSize = 512;
constexpr int grainWidth = 960;
constexpr int grainHeight = 640;

// The look and feel draws its backdrop disc with radius 0.938 of the knob square's half side (240 px
// here); the face stays well inside it so the backdrop shows as a rim.
constexpr float skirtRadius = 226.0f;
constexpr float capRadius = 176.0f;
constexpr int grooveCount = 30;

constexpr juce::uint8 grainRed = 150, grainGreen = 146, grainBlue = 138;
constexpr int grainMinimumAlpha = 8;
constexpr int grainMaximumAlpha = 60;
// Each grain value is this much fresh noise and this much of each of its left and upper neighbours.
constexpr float grainNoiseWeight = 0.2f;
constexpr float grainNeighbourWeight = 0.4f;
// The field settles around 0.5 and rarely leaves 0.27 to 0.64: those map to the faintest and the
// strongest alpha. The middle sits a little above the mean of about 44 that the skew gives.
constexpr float grainMiddleAlpha = 46.0f;
constexpr float grainFaintField = 0.27f;
constexpr float grainStrongField = 0.64f;
constexpr juce::int64 grainSeed = 960640;

// Straight (not premultiplied) RGBA rows, four bytes a pixel.
struct RgbaImage
{
    int width = 0;
    int height = 0;
    std::vector<juce::uint8> pixels;
};

juce::uint32 crc32(const juce::uint8* data, size_t size, juce::uint32 crc = 0)
{
    static const auto table = []
    {
        std::array<juce::uint32, 256> entries{};
        for (juce::uint32 n = 0; n < 256; ++n)
        {
            auto c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();

    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

void writeBigEndian(juce::MemoryOutputStream& out, juce::uint32 value)
{
    out.writeByte(static_cast<char>(value >> 24));
    out.writeByte(static_cast<char>(value >> 16));
    out.writeByte(static_cast<char>(value >> 8));
    out.writeByte(static_cast<char>(value));
}

void writeChunk(juce::MemoryOutputStream& out, const char* type, const juce::MemoryBlock& body)
{
    juce::MemoryBlock typed(type, 4);
    typed.append(body.getData(), body.getSize());
    writeBigEndian(out, static_cast<juce::uint32>(body.getSize()));
    out.write(typed.getData(), typed.getSize());
    writeBigEndian(out, crc32(static_cast<const juce::uint8*>(typed.getData()), typed.getSize()));
}

// The framework's PNG writer goes through premultiplied pixels, which would shift the grain's colour at
// its low alphas; this writes the straight values as they are.
juce::MemoryBlock encodePng(const RgbaImage& image)
{
    juce::MemoryOutputStream header;
    writeBigEndian(header, static_cast<juce::uint32>(image.width));
    writeBigEndian(header, static_cast<juce::uint32>(image.height));
    const char depthAndType[] = {8, 6, 0, 0, 0}; // 8 bits, RGBA, deflate, no filter set, no interlace
    header.write(depthAndType, sizeof(depthAndType));

    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream zlib(compressed, 9);
        const auto rowBytes = static_cast<size_t>(image.width) * 4;
        for (int y = 0; y < image.height; ++y)
        {
            zlib.writeByte(0);
            zlib.write(image.pixels.data() + static_cast<size_t>(y) * rowBytes, rowBytes);
        }
    }

    juce::MemoryOutputStream png;
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    png.write(signature, sizeof(signature));
    writeChunk(png, "IHDR", header.getMemoryBlock());
    writeChunk(png, "IDAT", compressed.getMemoryBlock());
    writeChunk(png, "IEND", {});
    return png.getMemoryBlock();
}

RgbaImage toStraightRgba(const juce::Image& image)
{
    RgbaImage result{image.getWidth(), image.getHeight(), {}};
    result.pixels.reserve(static_cast<size_t>(result.width * result.height) * 4);
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x)
        {
            const auto c = image.getPixelAt(x, y);
            result.pixels.insert(result.pixels.end(), {c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha()});
        }
    return result;
}

juce::Rectangle<float> circle(juce::Point<float> centre, float radius)
{
    return juce::Rectangle<float>(radius * 2.0f, radius * 2.0f).withCentre(centre);
}

// A dark knob lit from the upper left: a grooved skirt, a bevelled edge and a domed cap. Every shape
// is broad enough to survive being drawn at about 90 px.
juce::Image drawKnobFace()
{
    juce::Image image(juce::Image::ARGB, knobSize, knobSize, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    const juce::Point<float> centre(knobSize * 0.5f, knobSize * 0.5f);
    const auto lightFrom = centre.translated(-skirtRadius * 0.7f, -skirtRadius * 0.7f);
    const auto lightTo = centre.translated(skirtRadius * 0.7f, skirtRadius * 0.7f);

    g.setGradientFill({juce::Colour(0xff4a4743), lightFrom, juce::Colour(0xff161514), lightTo, false});
    g.fillEllipse(circle(centre, skirtRadius));

    for (int i = 0; i < grooveCount; ++i)
    {
        const float angle = juce::MathConstants<float>::twoPi * static_cast<float>(i) / grooveCount;
        juce::Path groove;
        groove.addPieSegment(circle(centre, skirtRadius - 6.0f), angle - 0.045f, angle + 0.045f,
                             (capRadius + 10.0f) / (skirtRadius - 6.0f));
        g.setColour(juce::Colours::black.withAlpha(0.22f));
        g.fillPath(groove);
    }

    g.setGradientFill({juce::Colours::white.withAlpha(0.22f), lightFrom,
                       juce::Colours::black.withAlpha(0.35f), lightTo, false});
    g.drawEllipse(circle(centre, skirtRadius - 3.0f), 6.0f);

    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.fillEllipse(circle(centre.translated(0.0f, 6.0f), capRadius + 8.0f));

    g.setGradientFill({juce::Colour(0xff5a5652), centre.translated(-capRadius * 0.6f, -capRadius * 0.75f),
                       juce::Colour(0xff201f1d), centre.translated(capRadius * 0.6f, capRadius * 0.75f),
                       false});
    g.fillEllipse(circle(centre, capRadius));

    g.setGradientFill(
        {juce::Colours::white.withAlpha(0.10f), centre.translated(-capRadius * 0.35f, -capRadius * 0.45f),
         juce::Colours::transparentWhite, centre.translated(-capRadius * 0.35f, capRadius * 0.35f), true});
    g.fillEllipse(circle(centre, capRadius - 4.0f));

    g.setGradientFill({juce::Colours::white.withAlpha(0.28f), centre.translated(0.0f, -capRadius),
                       juce::Colours::black.withAlpha(0.30f), centre.translated(0.0f, capRadius), false});
    g.drawEllipse(circle(centre, capRadius - 2.0f), 4.0f);

    return image;
}

int grainAlpha(float field)
{
    const float alpha = field < 0.5f ? grainMiddleAlpha - (0.5f - field) / (0.5f - grainFaintField) *
                                                              (grainMiddleAlpha - grainMinimumAlpha)
                                     : grainMiddleAlpha + (field - 0.5f) / (grainStrongField - 0.5f) *
                                                              (grainMaximumAlpha - grainMiddleAlpha);
    return juce::jlimit(grainMinimumAlpha, grainMaximumAlpha, juce::roundToInt(alpha));
}

// Alpha from a field of noise in which each pixel leans on its left and upper neighbours, so that the
// grain is fine but not harsh; the colour is the same everywhere.
RgbaImage makeGrainOverlay()
{
    juce::Random random(grainSeed);
    std::vector<float> field(static_cast<size_t>(grainWidth * grainHeight));
    RgbaImage result{grainWidth, grainHeight, {}};
    result.pixels.reserve(field.size() * 4);

    for (int y = 0; y < grainHeight; ++y)
        for (int x = 0; x < grainWidth; ++x)
        {
            const auto index = static_cast<size_t>(y * grainWidth + x);
            const float left = x > 0 ? field[index - 1] : random.nextFloat();
            const float up = y > 0 ? field[index - grainWidth] : random.nextFloat();
            field[index] = random.nextFloat() * grainNoiseWeight + (left + up) * grainNeighbourWeight;

            const auto alpha = static_cast<juce::uint8>(grainAlpha(field[index]));
            result.pixels.insert(result.pixels.end(), {grainRed, grainGreen, grainBlue, alpha});
        }
    return result;
}

bool writeFile(const juce::File& file, const juce::MemoryBlock& data)
{
    return file.replaceWithData(data.getData(), data.getSize());
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: zub_image_generator <resources folder>\n");
        return 2;
    }

    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    if (!folder.createDirectory())
        return 1;

    if (!writeFile(folder.getChildFile("knob_face.png"), encodePng(toStraightRgba(drawKnobFace()))))
        return 1;
    if (!writeFile(folder.getChildFile("grain_overlay.png"), encodePng(makeGrainOverlay())))
        return 1;
    return 0;
}

/*
 * Checks how KickSample::loadFromFile decodes audio files and what it refuses. The helpers produce
 * the input: writeWith encodes real audio through a JUCE format, writeClaimingWav builds a header
 * by hand whose sizes need not match its data, and BareHeaderFormat supplies a reader with hardly
 * any properties set. Each test works in its own TempFolder, which is deleted when the test ends.
 * Successful loads are compared with the source samples or the header, while refused loads must
 * leave the previous contents of the sample in place.
 */
#include "engine/KickSample.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <sys/stat.h>

namespace
{
// Owns a uniquely named folder for the length of a test. The destructor also removes everything
// inside it, so files must not be used after this object is gone.
class TempFolder
{
public:
    TempFolder() : folder(juce::File::createTempFile("kicks")) { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File file(const juce::String& name) const { return folder.getChildFile(name); }

private:
    juce::File folder;
};

std::vector<float> sine(int length, double hz, double rate, float level = 0.5f)
{
    std::vector<float> out(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        out[static_cast<size_t>(i)] = level * static_cast<float>(std::sin(6.283185307179586 * hz * i / rate));
    return out;
}

// Encodes one or two channels and returns false if the file can't be opened or the format refuses
// the rate, depth or channel count. The length comes from the left channel, so a right channel
// must hold at least as many samples.
bool writeWith(juce::AudioFormat& format, const juce::File& file, const std::vector<float>& left, double rate,
               int bits, const std::vector<float>* right = nullptr, int quality = 0)
{
    // A JUCE file output stream starts at the end of an existing file, so old contents have to go
    // first or the new audio would be appended to them.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    const int channels = right != nullptr ? 2 : 1;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format.createWriterFor(stream.get(), rate, static_cast<unsigned int>(channels), bits, {}, quality));
    if (writer == nullptr)
        return false;
    // A writer that was created owns the stream and deletes it. When creation fails the stream
    // stays with the caller, so the release has to wait until after the null check, or the stream
    // would leak.
    stream.release();
    const float* data[] = {left.data(), right != nullptr ? right->data() : nullptr};
    return writer->writeFromFloatArrays(data, channels, static_cast<int>(left.size()));
}

// Writes the lowest byte first, whatever the byte order of the machine. For example, 0x01000100
// with four bytes comes out as 00 01 00 01.
void appendLittleEndian(juce::MemoryOutputStream& out, juce::uint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A 16-bit PCM WAV header that claims the given channel count and data size, followed by only
// four bytes of data.
void writeClaimingWav(const juce::File& file, int channels, juce::uint32 claimedDataBytes)
{
    juce::MemoryOutputStream out;
    const juce::uint32 rate = 44100;
    out.write("RIFF", 4);
    // The RIFF size counts what follows its own field: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data chunk header, 36 in all, plus the data. The sum is unsigned and wraps, so
    // a claim of 0xfffffff0 gives 20 here.
    appendLittleEndian(out, 36 + claimedDataBytes, 4);
    out.write("WAVEfmt ", 8);
    appendLittleEndian(out, 16, 4);
    appendLittleEndian(out, 1, 2);
    appendLittleEndian(out, static_cast<juce::uint32>(channels), 2);
    appendLittleEndian(out, rate, 4);
    // Bytes per second, then bytes per frame: with 16-bit samples, mono gives 88200 and 2, and
    // eight channels give 705600 and 16.
    appendLittleEndian(out, rate * 2 * static_cast<juce::uint32>(channels), 4);
    appendLittleEndian(out, 2 * static_cast<juce::uint32>(channels), 2);
    appendLittleEndian(out, 16, 2);
    out.write("data", 4);
    appendLittleEndian(out, claimedDataBytes, 4);
    appendLittleEndian(out, 0x01000100, 4);
    file.replaceWithData(out.getData(), out.getDataSize());
}

// A format whose reader reports no channels and no sample rate, as some broken files do.
class BareHeaderFormat : public juce::AudioFormat
{
public:
    BareHeaderFormat() : juce::AudioFormat("Bare", ".bare") {}
    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return false; }
    bool canDoMono() override { return true; }
    using juce::AudioFormat::createWriterFor;
    juce::AudioFormatReader* createReaderFor(juce::InputStream* source, bool deleteStream) override
    {
        // The reader is built without a source and never touches this one, so nobody else would
        // free the stream once ownership has been passed in.
        if (deleteStream)
            delete source;
        return new Reader();
    }
    juce::AudioFormatWriter* createWriterFor(juce::OutputStream*, double, unsigned int, int,
                                             const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

private:
    struct Reader : juce::AudioFormatReader
    {
        // The base constructor leaves the channel count and sample rate at zero. Only the length
        // is set, so the loader has to supply the other two itself.
        Reader() : juce::AudioFormatReader(nullptr, "Bare")
        {
            lengthInSamples = 100;
            usesFloatingPointData = true;
        }
        // Reports success without writing to the destination, so the test using it can check the
        // shape of the result but not the sample values.
        bool readSamples(int* const*, int, int, juce::int64, int) override { return true; }
    };
};

struct BasicFormats : juce::AudioFormatManager
{
    BasicFormats() { registerBasicFormats(); }
};
} // namespace

TEST(KickSampleTest, DecodesEveryWritableFormatAndDepth)
{
    struct Case
    {
        const char* name;
        // juce::AudioFormat is abstract, so a row holds a function that makes the concrete format
        // when its turn comes.
        std::function<std::unique_ptr<juce::AudioFormat>()> format;
        int bits;
        bool stereo;
        double rate;
        // The largest accepted error per sample. One 16-bit step is about 3.1e-5 and one 24-bit
        // step about 1.2e-7, so the limits leave room for a few steps of rounding, while 32-bit
        // float has to come back exactly.
        float tolerance;
    };
    const Case cases[] = {
        {"pcm16.wav", [] { return std::make_unique<juce::WavAudioFormat>(); }, 16, false, 44100.0, 1.0e-4f},
        {"pcm24.wav", [] { return std::make_unique<juce::WavAudioFormat>(); }, 24, true, 48000.0, 1.0e-6f},
        {"float32.wav", [] { return std::make_unique<juce::WavAudioFormat>(); }, 32, false, 96000.0, 0.0f},
        {"pcm16.aiff", [] { return std::make_unique<juce::AiffAudioFormat>(); }, 16, true, 44100.0, 1.0e-4f},
        {"pcm24.aif", [] { return std::make_unique<juce::AiffAudioFormat>(); }, 24, false, 22050.0, 1.0e-6f},
        {"pcm16.flac", [] { return std::make_unique<juce::FlacAudioFormat>(); }, 16, false, 44100.0, 1.0e-4f},
        {"pcm24.flac", [] { return std::make_unique<juce::FlacAudioFormat>(); }, 24, true, 88200.0, 1.0e-6f},
    };

    TempFolder temp;
    BasicFormats formats;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto left = sine(2000, 55.0, c.rate);
        // Twice the frequency and half the level of the left channel, so swapped or duplicated
        // channels can't pass.
        const auto right = sine(2000, 110.0, c.rate, 0.25f);
        auto format = c.format();
        const auto file = temp.file(c.name);
        ASSERT_TRUE(writeWith(*format, file, left, c.rate, c.bits, c.stereo ? &right : nullptr));

        KickSample kick;
        ASSERT_TRUE(kick.loadFromFile(file, formats));
        EXPECT_EQ(kick.buffer.getNumChannels(), c.stereo ? 2 : 1);
        EXPECT_EQ(kick.buffer.getNumSamples(), 2000);
        EXPECT_DOUBLE_EQ(kick.sampleRate, c.rate);
        EXPECT_EQ(kick.name, c.name);
        // A stride of 97 checks 21 positions from 0 to 1940, spread over different phases of the
        // waves.
        for (int i = 0; i < 2000; i += 97)
        {
            EXPECT_NEAR(kick.buffer.getSample(0, i), left[static_cast<size_t>(i)], c.tolerance);
            if (c.stereo)
            {
                EXPECT_NEAR(kick.buffer.getSample(1, i), right[static_cast<size_t>(i)], c.tolerance);
            }
        }
    }
}

TEST(KickSampleTest, DecodesOggVorbis)
{
    TempFolder temp;
    BasicFormats formats;
    const auto left = sine(44100, 55.0, 44100.0);
    const auto right = sine(44100, 55.0, 44100.0);
    juce::OggVorbisAudioFormat ogg;
    const auto file = temp.file("kick.ogg");
    ASSERT_TRUE(writeWith(ogg, file, left, 44100.0, 16, &right, 8));

    KickSample kick;
    ASSERT_TRUE(kick.loadFromFile(file, formats));
    EXPECT_EQ(kick.buffer.getNumChannels(), 2);
    // Vorbis is lossy, so length and peak are compared with some slack instead of sample by
    // sample.
    EXPECT_NEAR(kick.buffer.getNumSamples(), 44100, 1024);
    EXPECT_NEAR(kick.buffer.getMagnitude(0, 0, kick.buffer.getNumSamples()), 0.5f, 0.05f);
}

TEST(KickSampleTest, ReportedZeroChannelsAndZeroRateReadAsMonoAt44100)
{
    TempFolder temp;
    juce::AudioFormatManager formats;
    // The manager takes ownership of the format and deletes it, so it must be allocated with new
    // and not freed here.
    formats.registerFormat(new BareHeaderFormat(), true);
    const auto file = temp.file("odd.bare");
    ASSERT_TRUE(file.replaceWithText("header"));

    KickSample kick;
    ASSERT_TRUE(kick.loadFromFile(file, formats));
    EXPECT_EQ(kick.buffer.getNumChannels(), 1);
    EXPECT_EQ(kick.buffer.getNumSamples(), 100);
    EXPECT_DOUBLE_EQ(kick.sampleRate, 44100.0);
}

TEST(KickSampleTest, RefusesWhatItCannotReadAndKeepsItsContents)
{
    TempFolder temp;
    BasicFormats formats;
    const auto empty = temp.file("empty.wav");
    ASSERT_TRUE(TestKicks::writeWav(empty, {}, 44100.0));
    const auto text = temp.file("fake.wav");
    ASSERT_TRUE(text.replaceWithText("not audio at all, just words"));
    const auto folder = temp.file("folder.wav");
    ASSERT_TRUE(folder.createDirectory());
    const auto billion = temp.file("billion.wav");
    // This claims 2147483640 mono samples, seven below the largest int, so a loader that trusted
    // the header would ask for gigabytes.
    writeClaimingWav(billion, 1, 0xfffffff0u);
    const auto justOverAMinute = temp.file("long.wav");
    // One channel of two-byte samples at 44100 Hz makes this a claim of 61 seconds.
    writeClaimingWav(justOverAMinute, 1, 44100u * 61u * 2u);
    const auto manyChannels = temp.file("channels.wav");
    // Nine channels of 100 frames. The accepted file at the end of the test also claims 100 frames
    // but has eight channels, so the channel count alone decides between them.
    writeClaimingWav(manyChannels, 9, 9u * 2u * 100u);

    const juce::File refused[] = {temp.file("missing.wav"), empty,        text,        folder, billion,
                                  justOverAMinute,          manyChannels, juce::File()};

    // The same object goes through all the refusals, so anything a failed load changed would show
    // in the checks that follow it.
    KickSample kick = TestKicks::makeSample({0.5f, 0.25f}, 48000.0, "kept.wav");
    for (const auto& file : refused)
    {
        SCOPED_TRACE(file.getFullPathName());
        EXPECT_FALSE(kick.loadFromFile(file, formats));
        EXPECT_EQ(kick.buffer.getNumSamples(), 2);
        EXPECT_FLOAT_EQ(kick.buffer.getSample(0, 0), 0.5f);
        EXPECT_DOUBLE_EQ(kick.sampleRate, 48000.0);
        EXPECT_EQ(kick.name, "kept.wav");
    }

    // Eight channels and a length within the cap are fine, even when the data runs short.
    const auto eight = temp.file("eight.wav");
    writeClaimingWav(eight, 8, 8u * 2u * 100u);
    ASSERT_TRUE(kick.loadFromFile(eight, formats));
    EXPECT_EQ(kick.buffer.getNumChannels(), 8);
    // The length follows the header, which claims 1600 bytes or 100 frames of 16 bytes, although
    // only four bytes of data are present.
    EXPECT_EQ(kick.buffer.getNumSamples(), 100);
}

TEST(KickSampleTest, ANamedPipeIsRefusedWithoutBlocking)
{
    TempFolder temp;
    const auto pipe = temp.file("pipe.wav");
    ASSERT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);
    // JUCE counts a named pipe as an existing file, so a loader can't rule it out by asking
    // existsAsFile.
    ASSERT_TRUE(pipe.existsAsFile());

    // Opening a pipe for reading normally waits until someone opens it for writing, which never
    // happens here. The load runs on its own thread so that the test can put a time limit on it.
    auto result = std::async(std::launch::async,
                             [pipe]
                             {
                                 BasicFormats formats;
                                 KickSample kick;
                                 return kick.loadFromFile(pipe, formats);
                             });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(result.get());
}

TEST(KickSampleTest, NonFiniteSamplesLoadAsZero)
{
    TempFolder temp;
    BasicFormats formats;
    const auto file = temp.file("nan.wav");
    const std::vector<float> samples{0.5f, std::nanf(""), INFINITY, -INFINITY, -0.5f};
    // The file has to be 32-bit float, since integer samples can't hold NaN or infinity.
    ASSERT_TRUE(TestKicks::writeWav(file, samples, 44100.0, 32));

    KickSample kick;
    ASSERT_TRUE(kick.loadFromFile(file, formats));
    const float expected[] = {0.5f, 0.0f, 0.0f, 0.0f, -0.5f};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(kick.buffer.getSample(0, i), expected[i]) << i;
}

/*
 * Checks the key detector against signals whose pitch is known in advance: rendered kicks, plain
 * sines and a falling sweep. Most tests pass a buffer to detect and compare the note, the
 * frequency and the glide; others go through a file or call the pitch estimate for a single frame.
 * The inputs are built so that one property decides the outcome, often with a second input that
 * shows the opposite result.
 */
#include "engine/KeyDetector.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
double noteHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Every channel gets the same samples, so mixing them down leaves the pitch unchanged.
juce::AudioBuffer<float> toBuffer(const std::vector<float>& samples, int channels = 1)
{
    juce::AudioBuffer<float> buffer(channels, static_cast<int>(samples.size()));
    for (int c = 0; c < channels; ++c)
        buffer.copyFrom(c, 0, samples.data(), static_cast<int>(samples.size()));
    return buffer;
}

std::vector<float> sine(double hz, double seconds, double rate)
{
    std::vector<float> out(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = 0.5f * static_cast<float>(std::sin(6.283185307179586 * hz * static_cast<double>(i) / rate));
    return out;
}

KickRecipe kickAt(double hz)
{
    KickRecipe recipe;
    recipe.settledHz = hz;
    recipe.startHz = hz * 3.0;
    recipe.click = 0.0;
    recipe.lengthSeconds = 1.0;
    // A slow decay: a fast one bends the estimate of each 80 ms frame by a cent or two.
    recipe.decaySeconds = 1.0;
    return recipe;
}
} // namespace

TEST(KeyDetectorTest, FindsTheSettledNoteOfDecayingKicksAtEveryRate)
{
    for (const double rate : {44100.0, 48000.0, 96000.0})
    {
        // These notes run from about 32.7 Hz to 146.8 Hz, which lies inside the range of 30 to 160
        // Hz that the frame tests below pass to estimatePitch.
        for (int note = 24; note <= 50; ++note)
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, note " << note);
            const auto key =
                KeyDetector::detect(toBuffer(KickSynth::render(kickAt(noteHz(note)), rate)), rate);
            ASSERT_TRUE(key.valid);
            EXPECT_EQ(key.note, note);
            EXPECT_LE(std::abs(key.cents), 1.0f);
            // A factor of 0.0006 is about one cent, in line with the limit on the cents above.
            EXPECT_NEAR(key.hz, noteHz(note), noteHz(note) * 0.0006);
            EXPECT_FALSE(key.approx);
        }
    }
}

TEST(KeyDetectorTest, ASteadySineHasNoGlide)
{
    const auto key = KeyDetector::detect(toBuffer(sine(55.0, 0.5, 44100.0)), 44100.0);
    ASSERT_TRUE(key.valid);
    EXPECT_EQ(key.note, 33);
    EXPECT_EQ(key.noteName(), "A1");
    EXPECT_NEAR(key.hz, 55.0, 0.1);
    EXPECT_NEAR(key.cents, 0.0f, 2.0f);
    EXPECT_LT(key.glide, 0.1f);
    EXPECT_LT(key.settled, 0.1f);
    EXPECT_FALSE(key.approx);
}

TEST(KeyDetectorTest, AGlidingKickReportsItsDropAndItsSettledPitch)
{
    KickRecipe recipe;
    recipe.startHz = 120.0;
    recipe.settledHz = 50.0;
    recipe.glideSeconds = 0.05;
    recipe.decaySeconds = 0.5;
    recipe.lengthSeconds = 1.2;
    recipe.click = 0.0;
    const auto key = KeyDetector::detect(toBuffer(KickSynth::render(recipe, 44100.0), 2), 44100.0);
    ASSERT_TRUE(key.valid);
    EXPECT_GT(key.glide, 4.0f);
    // The whole drop from 120 to 50 Hz is 12 * log2(2.4), about 15.16 semitones, so no larger
    // glide can be right. The lower limit is loose because the glide is fast compared with a
    // frame.
    EXPECT_LT(key.glide, 15.2f);
    EXPECT_NEAR(key.hz, 50.0, 1.0);
    // 50 Hz lies at 69 + 12 * log2(50 / 440), about 31.35, which rounds to 31.
    EXPECT_EQ(key.note, 31);
    EXPECT_FALSE(key.approx);
}

TEST(KeyDetectorTest, UnusableInputsGiveTheInvalidResult)
{
    const auto kick = KickSynth::render(kickAt(55.0), 44100.0);
    auto cancelling = toBuffer(kick, 2);
    // The second channel becomes the exact opposite of the first, so their sum is silence although
    // each one holds a good kick.
    cancelling.applyGain(1, 0, cancelling.getNumSamples(), -1.0f);
    auto lateKick = std::vector<float>(44100, 0.0f);
    // The peak has only 100 samples from its position to the end, about 2 ms, so no frame fits
    // after it.
    lateKick[44100 - 100] = 1.0f;
    auto shortTail = std::vector<float>(44100, 0.0f);
    const auto burst = sine(55.0, 0.05, 44100.0);
    std::copy(burst.begin(), burst.end(), shortTail.end() - static_cast<long>(burst.size()));
    // The burst is a sine with a peak of 0.5, so 0.9 on its first sample makes that the loudest
    // point. Only 50 ms remain from there, less than one frame of 80 ms.
    shortTail[shortTail.size() - burst.size()] = 0.9f;

    struct Case
    {
        const char* what;
        juce::AudioBuffer<float> buffer;
        double rate;
    };
    const Case cases[] = {
        {"63 samples", toBuffer(std::vector<float>(kick.begin(), kick.begin() + 63)), 44100.0},
        {"no channels", juce::AudioBuffer<float>(0, 44100), 44100.0},
        {"rate below 8000", toBuffer(kick), 7999.0},
        {"rate NaN", toBuffer(kick), std::nan("")},
        {"digital silence", toBuffer(std::vector<float>(44100, 0.0f)), 44100.0},
        {"channels cancel", cancelling, 44100.0},
        {"peak right at the end", toBuffer(lateKick), 44100.0},
        {"less than a frame after the peak", toBuffer(shortTail), 44100.0},
        {"noise above the search range", toBuffer(sine(1000.0, 0.5, 44100.0)), 44100.0},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(KeyDetector::detect(c.buffer, c.rate).valid) << c.what;

    // The unchanged kick is accepted, so the refusals above come from what was altered in each
    // case.
    EXPECT_TRUE(KeyDetector::detect(toBuffer(kick), 44100.0).valid);
}

TEST(KeyDetectorTest, AnalyseFileReadsOnlyTheFirstSecondAndAHalf)
{
    const auto folder = juce::File::createTempFile("keys");
    ASSERT_TRUE(folder.createDirectory());
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const auto kick = KickSynth::render(kickAt(noteHz(36)), 44100.0);
    // With 1.6 s of silence the kick starts after the part that is read. The other file has 1.0 s
    // of silence, which leaves half a second of its kick within reach.
    auto late = std::vector<float>(static_cast<size_t>(1.6 * 44100.0), 0.0f);
    late.insert(late.end(), kick.begin(), kick.end());
    auto early = std::vector<float>(static_cast<size_t>(1.0 * 44100.0), 0.0f);
    early.insert(early.end(), kick.begin(), kick.end());

    const auto lateFile = folder.getChildFile("late.wav");
    const auto earlyFile = folder.getChildFile("early.wav");
    const auto text = folder.getChildFile("text.wav");
    ASSERT_TRUE(TestKicks::writeWav(lateFile, late, 44100.0));
    ASSERT_TRUE(TestKicks::writeWav(earlyFile, early, 44100.0));
    ASSERT_TRUE(text.replaceWithText("words"));

    // The same samples give a key when they are passed whole, so the refusal on the next line
    // comes from the reading limit.
    EXPECT_TRUE(KeyDetector::detect(toBuffer(late), 44100.0).valid);
    EXPECT_FALSE(KeyDetector::analyseFile(lateFile, formats).valid);
    const auto key = KeyDetector::analyseFile(earlyFile, formats);
    ASSERT_TRUE(key.valid);
    EXPECT_EQ(key.note, 36);

    // Text, a folder, a missing file and an empty path must all give an invalid key.
    for (const auto& file : {text, folder, folder.getChildFile("missing.wav"), juce::File()})
        EXPECT_FALSE(KeyDetector::analyseFile(file, formats).valid) << file.getFullPathName();
    folder.deleteRecursively();
}

TEST(KeyDetectorTest, GivesUpWhenItsThreadIsAskedToExit)
{
    struct Analysis : juce::Thread
    {
        explicit Analysis(bool stop) : juce::Thread("analysis"), stopFirst(stop) {}
        void run() override
        {
            // The thread sets its own exit flag before the analysis begins, so the outcome does
            // not depend on timing.
            if (stopFirst)
                signalThreadShouldExit();
            result = KeyDetector::detect(toBuffer(KickSynth::render(kickAt(55.0), 44100.0)), 44100.0);
        }
        bool stopFirst;
        KeyResult result;
    };

    for (const bool stop : {false, true})
    {
        Analysis analysis(stop);
        analysis.startThread();
        ASSERT_TRUE(analysis.waitForThreadToExit(10000));
        // The result is read only after the thread has ended. The run without a stop shows that
        // this kick does give a key.
        EXPECT_EQ(analysis.result.valid, !stop);
    }
}

TEST(KeyDetectorTest, PitchEstimateOfOneFrame)
{
    const auto frame = sine(100.0, 0.08, 11025.0);
    // Both start at impossible values, so an output that was never written would fail the checks.
    double hz = -1.0;
    float clarity = -1.0f;
    KeyDetector::estimatePitch(frame.data(), static_cast<int>(frame.size()), 11025.0, 30.0, 160.0, hz,
                               clarity);
    EXPECT_NEAR(hz, 100.0, 0.2);
    EXPECT_GT(clarity, 0.9f);

    const std::vector<float> flat(882, 0.25f);
    KeyDetector::estimatePitch(flat.data(), 882, 11025.0, 30.0, 160.0, hz, clarity);
    // The variables still hold the pitch and clarity of the sine, so the estimate has to reset
    // them when it finds none.
    EXPECT_EQ(hz, 0.0);
    EXPECT_EQ(clarity, 0.0f);
    // The first seven samples of the good frame: too few for an estimate, whatever they contain.
    KeyDetector::estimatePitch(frame.data(), 7, 11025.0, 30.0, 160.0, hz, clarity);
    EXPECT_EQ(hz, 0.0);
}

TEST(KeyDetectorTest, WithAnEvenNumberOfFramesTheSettledPitchIsTheUpperMiddleOne)
{
    // At 11025 Hz nothing is decimated: frames of 882 samples every 88, taken from the loudest
    // sample on, which the decaying sweep has at its start. Its pitch falls, so every frame
    // has its own.
    constexpr double rate = 11025.0;
    constexpr int frameLength = 882;
    constexpr int hop = 88;

    for (const int frames : {2, 4})
    {
        SCOPED_TRACE(testing::Message() << frames << " frames");
        // Half a hop is added, too little for one more frame. For two frames the length is 882 +
        // 88 + 44 = 1014, while a third would need 1058.
        const int length = frameLength + (frames - 1) * hop + hop / 2;
        std::vector<float> sweep(static_cast<size_t>(length));
        double phase = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const double t = i / rate;
            sweep[static_cast<size_t>(i)] = static_cast<float>(std::exp(-3.0 * t) * std::cos(phase));
            // The phase is summed step by step, so the pitch at time t is 110 - 400 * t Hz. It
            // advances after the sample is written, so the sweep starts at cos(0) = 1, its loudest
            // point.
            phase += 6.283185307179586 * (110.0 - 400.0 * t) / rate;
        }

        // The frames' own pitches, through the detector's band limit and pitch estimate.
        auto limited = sweep;
        // The filters, their order and the repeated low pass have to match those in the detector,
        // as the result is compared for equality below.
        KeyDetector::filterZeroPhase(limited, juce::IIRCoefficients::makeHighPass(rate, 30.0));
        KeyDetector::filterZeroPhase(limited, juce::IIRCoefficients::makeLowPass(rate, 200.0));
        KeyDetector::filterZeroPhase(limited, juce::IIRCoefficients::makeLowPass(rate, 200.0));
        std::vector<double> pitches;
        for (int start = 0; start + frameLength <= length; start += hop)
        {
            double hz = 0.0;
            float clarity = 0.0f;
            KeyDetector::estimatePitch(limited.data() + start, frameLength, rate, 30.0, 160.0, hz, clarity);
            ASSERT_GE(clarity, 0.45f) << "every frame is kept";
            pitches.push_back(hz);
        }
        ASSERT_EQ(static_cast<int>(pitches.size()), frames);
        std::sort(pitches.begin(), pitches.end());
        // With four sorted pitches the upper middle one has index 2 and the lower one index 1;
        // with two they are 1 and 0.
        const double upper = pitches[static_cast<size_t>(frames / 2)];
        const double lower = pitches[static_cast<size_t>(frames / 2 - 1)];
        // If the two were nearly equal, a detector that took the lower one or their mean could
        // hardly be told from the right one.
        ASSERT_GT(upper - lower, 0.5) << "the two middle frames are told apart";

        const auto key = KeyDetector::detect(toBuffer(sweep), rate);
        ASSERT_TRUE(key.valid);
        EXPECT_DOUBLE_EQ(key.hz, upper);
        // The settled value is the distance in semitones between the highest and the lowest frame
        // pitch; for 88 and 80 Hz it would be about 1.65.
        EXPECT_NEAR(key.settled, 12.0 * std::log2(pitches.back() / pitches.front()), 1.0e-5);
    }
}

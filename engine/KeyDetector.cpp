/*
 * Estimates the steady pitch of a kick. The channels are mixed to mono, filtered to the low band
 * and thinned out from the loudest sample on; overlapping frames then each get a pitch by
 * normalised autocorrelation. From the frames that are loud and periodic enough come the pitch
 * range of the loud part and the median of the steadiest run, which is turned into a MIDI note and
 * cents. Each stage that finds too little to work with ends in the invalid result.
 */
#include "KeyDetector.h"

#include "KickFileReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int minSamples = 64;
constexpr double minSampleRate = 8000.0;
constexpr float minPeak = 1.0e-6f;
constexpr float minDecimatedPeak = 1.0e-7f;
constexpr double highPassHz = 30.0;
constexpr double lowPassHz = 200.0;
constexpr double analysisRate = 11025.0;
// At 30 Hz a period lasts 33.3 ms, so half a frame of 80 ms still covers the longest lag that
// estimatePitch has to try.
constexpr double frameMs = 80.0;
constexpr double hopMs = 8.0;
constexpr int minFrameLength = 32;
constexpr double gateRatio = 0.01;
constexpr double searchMinHz = 30.0;
constexpr double searchMaxHz = 160.0;
constexpr float minClarity = 0.45f;
constexpr double glideEnergyShare = 0.8;
// Odd, so the median is the middle one of the sorted pitches.
constexpr int settleWindow = 5;
constexpr float approxSpreadSemitones = 0.33f;
constexpr double fileSeconds = 1.5;
constexpr double peakShare = 0.85;
constexpr double minEnergy = 1.0e-12;
constexpr double minNormaliser = 1.0e-15;
constexpr double minDenominator = 1.0e-12;

// Both values must be above 0. From 50 to 100 Hz gives 12; a falling pair gives a negative number.
double semitonesBetween(double lowHz, double highHz)
{
    return 12.0 * std::log2(highHz / lowHz);
}

// The average of the channels, not their sum, so the level thresholds mean the same for mono and
// stereo. Needs at least one channel, which detect checks first.
std::vector<float> monoMix(const juce::AudioBuffer<float>& buffer)
{
    const int channels = buffer.getNumChannels();
    const int n = buffer.getNumSamples();
    const float scale = 1.0f / static_cast<float>(channels);
    std::vector<float> mono(static_cast<size_t>(n), 0.0f);
    for (int c = 0; c < channels; ++c)
    {
        const float* data = buffer.getReadPointer(c);
        for (int i = 0; i < n; ++i)
            mono[static_cast<size_t>(i)] += data[i];
    }
    for (auto& s : mono)
        s *= scale;
    return mono;
}

// The frames with a clear pitch, in time order; empty when the thread is asked to exit.
std::vector<KeyDetector::PitchFrame> pitchFrames(const std::vector<float>& signal, double rate, float peak)
{
    const int length = static_cast<int>(signal.size());
    const int frameLength = std::max(minFrameLength, static_cast<int>(std::round(rate * frameMs / 1000.0)));
    const int hop = std::max(1, static_cast<int>(std::round(rate * hopMs / 1000.0)));
    // Relative to the peak of the filtered signal, so quiet files keep their frames; 0.01 lies 40
    // dB below it.
    const double gate = gateRatio * peak;

    std::vector<KeyDetector::PitchFrame> frames;
    for (int start = 0; start + frameLength <= length; start += hop)
    {
        if (juce::Thread::currentThreadShouldExit())
            return {};

        const float* frame = signal.data() + start;
        double energy = 0.0;
        for (int i = 0; i < frameLength; ++i)
            energy += static_cast<double>(frame[i]) * frame[i];
        const double rms = std::sqrt(energy / frameLength);
        if (rms < gate)
            continue;

        double hz = 0.0;
        float clarity = 0.0f;
        KeyDetector::estimatePitch(frame, frameLength, rate, searchMinHz, searchMaxHz, hz, clarity);
        // Rejected frames leave gaps, so neighbours in the result can lie more than one hop apart;
        // that is why each frame carries its time.
        if (hz > 0.0 && clarity >= minClarity)
            frames.push_back({start / rate * 1000.0, hz, rms});
    }
    return frames;
}

// The pitch range covered by the loudest frames that hold most of the energy.
float glideOf(std::vector<KeyDetector::PitchFrame> frames)
{
    std::sort(frames.begin(), frames.end(), KeyDetector::compareFramesByLevel);
    double total = 0.0;
    for (const auto& f : frames)
        total += f.rms * f.rms;

    double sum = 0.0;
    double lowest = frames.front().hz;
    double highest = frames.front().hz;
    for (const auto& f : frames)
    {
        lowest = std::min(lowest, f.hz);
        highest = std::max(highest, f.hz);
        sum += f.rms * f.rms;
        if (sum >= glideEnergyShare * total)
            break;
    }
    return lowest > 0.0 ? static_cast<float>(semitonesBetween(lowest, highest)) : 0.0f;
}

struct Settled
{
    double hz = 0.0;
    double spread = 0.0;
};

// The median pitch of the steadiest run of five frames, or of all frames when there are few.
Settled settledPitch(const std::vector<KeyDetector::PitchFrame>& frames)
{
    const int count = static_cast<int>(frames.size());
    Settled settled;
    if (count > settleWindow)
    {
        double bestSlope = std::numeric_limits<double>::infinity();
        int best = -1;
        // Goes from the end to the start and replaces the best only by a smaller slope, so among
        // equally steady runs the latest wins, where the attack's drop is over.
        for (int k = count - settleWindow; k >= 0; --k)
        {
            const auto& first = frames[static_cast<size_t>(k)];
            const auto& last = frames[static_cast<size_t>(k + settleWindow - 1)];
            if (!(first.hz > 0.0 && last.hz > 0.0))
                continue;
            // Semitones per millisecond between the run's two ends. From 50 to 51 Hz over 32 ms
            // that is 0.34 / 32, about 0.011. The lower bound of 1 ms keeps the divisor above 0.
            const double slope =
                std::abs(semitonesBetween(first.hz, last.hz)) / std::max(last.timeMs - first.timeMs, 1.0);
            if (slope < bestSlope)
            {
                bestSlope = slope;
                best = k;
            }
        }
        if (best < 0)
            return settled;

        std::vector<double> hz;
        for (int i = best; i < best + settleWindow; ++i)
            hz.push_back(frames[static_cast<size_t>(i)].hz);
        std::sort(hz.begin(), hz.end());
        // One stray frame, such as an octave error, does not move the median, but it does widen
        // the spread and so can mark the result as approximate.
        settled.hz = hz[settleWindow / 2];
        settled.spread = semitonesBetween(hz.front(), hz.back());
        return settled;
    }

    std::vector<double> hz;
    for (const auto& f : frames)
        hz.push_back(f.hz);
    std::sort(hz.begin(), hz.end());
    settled.hz = hz[static_cast<size_t>(count / 2)];
    settled.spread = hz.front() > 0.0 ? semitonesBetween(hz.front(), hz.back()) : 0.0;
    return settled;
}
} // namespace

namespace KeyDetector
{
bool compareFramesByLevel(const PitchFrame& a, const PitchFrame& b)
{
    return a.rms > b.rms;
}

// Runs the filter forwards and then backwards, so the delays of the two passes cancel and the peak
// position that detect measured before filtering still fits. The attenuation in dB is doubled.
void filterZeroPhase(std::vector<float>& samples, const juce::IIRCoefficients& coefficients)
{
    juce::IIRFilter filter;
    filter.setCoefficients(coefficients);
    const int n = static_cast<int>(samples.size());

    filter.reset();
    filter.processSamples(samples.data(), n);
    std::reverse(samples.begin(), samples.end());
    // The second pass must not start with the state left from the end of the first.
    filter.reset();
    filter.processSamples(samples.data(), n);
    std::reverse(samples.begin(), samples.end());
}

// For each lag, compares the frame with itself shifted by that lag; the lag of the chosen peak is
// the period. Clarity is the height of that peak, near 1 for a purely periodic frame.
void estimatePitch(const float* samples, int numSamples, double sampleRate, double minHz, double maxHz,
                   double& hz, float& clarity)
{
    hz = 0.0;
    clarity = 0.0f;
    if (numSamples < 8)
        return;

    double mean = 0.0;
    for (int i = 0; i < numSamples; ++i)
        mean += samples[i];
    mean /= numSamples;

    std::vector<double> d(static_cast<size_t>(numSamples));
    // Running sums: entry k holds the energy of the first k samples, so the normaliser below needs
    // two look-ups per lag instead of another loop.
    std::vector<double> energy(static_cast<size_t>(numSamples) + 1, 0.0);
    for (int i = 0; i < numSamples; ++i)
    {
        d[static_cast<size_t>(i)] = samples[i] - mean;
        energy[static_cast<size_t>(i) + 1] =
            energy[static_cast<size_t>(i)] + d[static_cast<size_t>(i)] * d[static_cast<size_t>(i)];
    }
    const double totalEnergy = energy[static_cast<size_t>(numSamples)];
    if (totalEnergy <= minEnergy)
        return;

    const int minLag = std::max(2, static_cast<int>(std::floor(sampleRate / maxHz)));
    const int maxLag = std::min(static_cast<int>(std::ceil(sampleRate / minHz)), numSamples / 2);
    if (maxLag <= minLag + 1)
        return;

    // nsdf is indexed by lag; lags outside the computed range read 0 and are never consulted.
    const int firstLag = std::max(minLag - 1, 1);
    const int lastLag = std::min(maxLag + 1, numSamples - 2);
    std::vector<double> nsdf(static_cast<size_t>(maxLag) + 2, 0.0);
    for (int lag = firstLag; lag <= lastLag; ++lag)
    {
        double r = 0.0;
        for (int i = 0; i < numSamples - lag; ++i)
            r += d[static_cast<size_t>(i)] * d[static_cast<size_t>(i + lag)];
        // Energy of the samples from lag on plus that of the first numSamples - lag, the two
        // stretches being multiplied. Dividing by it keeps long lags, which have fewer products,
        // comparable with short ones.
        const double m =
            (totalEnergy - energy[static_cast<size_t>(lag)]) + energy[static_cast<size_t>(numSamples - lag)];
        nsdf[static_cast<size_t>(lag)] = m > minNormaliser ? 2.0 * r / m : 0.0;
    }

    double best = -1.0e9;
    for (int lag = minLag; lag <= maxLag; ++lag)
        best = std::max(best, nsdf[static_cast<size_t>(lag)]);
    if (best <= 0.0)
        return;

    // Takes the first peak that reaches 85 percent of the best, not the best itself, because
    // multiples of the period match about as well. At 11025 Hz a 100 Hz tone peaks near lags 110,
    // 220 and 331; choosing the second would report 50 Hz.
    int peak = -1;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        const double v = nsdf[static_cast<size_t>(lag)];
        if (v >= nsdf[static_cast<size_t>(lag - 1)] && v >= nsdf[static_cast<size_t>(lag + 1)] &&
            v >= peakShare * best)
        {
            peak = lag;
            break;
        }
    }
    if (peak < 0)
        return;

    const double a = nsdf[static_cast<size_t>(peak - 1)];
    const double b = nsdf[static_cast<size_t>(peak)];
    const double c = nsdf[static_cast<size_t>(peak + 1)];
    const double den = a - 2.0 * b + c;
    // Top of the parabola through the three points, giving a fraction of a lag. For 0.8, 0.9 and
    // 0.85 the shift is 0.5 * -0.05 / -0.15 = 0.17, so lag 110 becomes 110.17. Three points in a
    // line have no top and give no shift.
    const double shift = std::abs(den) < minDenominator ? 0.0 : std::clamp(0.5 * (a - c) / den, -1.0, 1.0);
    if (peak + shift <= 0.0)
        return;

    hz = sampleRate / (peak + shift);
    clarity = static_cast<float>(std::clamp(b, 0.0, 1.0));
}

KeyResult detect(const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    KeyResult result;
    // Written as a negated comparison so that a sample rate that is not a number is refused too.
    if (buffer.getNumSamples() < minSamples || buffer.getNumChannels() < 1 || !(sampleRate >= minSampleRate))
        return result;

    auto mono = monoMix(buffer);
    float peak = 0.0f;
    size_t peakIndex = 0;
    for (size_t i = 0; i < mono.size(); ++i)
    {
        if (std::abs(mono[i]) > peak)
        {
            peak = std::abs(mono[i]);
            peakIndex = i;
        }
    }
    if (!(peak >= minPeak))
        return result;

    // Done at the full rate and before samples are dropped; otherwise content above half the new
    // rate would fold down into the searched band.
    filterZeroPhase(mono, juce::IIRCoefficients::makeHighPass(sampleRate, highPassHz));
    filterZeroPhase(mono, juce::IIRCoefficients::makeLowPass(sampleRate, lowPassHz));
    filterZeroPhase(mono, juce::IIRCoefficients::makeLowPass(sampleRate, lowPassHz));

    const int factor = std::max(1, static_cast<int>(std::round(sampleRate / analysisRate)));
    // The rate really reached, since the factor is a whole number: 48000 Hz gives factor 4 and
    // 12000 Hz. Using 11025 here would put every pitch about 8 percent too low.
    const double rate = sampleRate / factor;
    std::vector<float> decimated;
    decimated.reserve((mono.size() - peakIndex) / static_cast<size_t>(factor) + 1);
    for (size_t i = peakIndex; i < mono.size(); i += static_cast<size_t>(factor))
        decimated.push_back(mono[i]);
    if (static_cast<int>(decimated.size()) < minSamples)
        return result;

    float peak2 = 0.0f;
    for (float s : decimated)
        peak2 = std::max(peak2, std::abs(s));
    if (!(peak2 >= minDecimatedPeak))
        return result;

    const auto frames = pitchFrames(decimated, rate, peak2);
    // Also the way out after a stop request, as pitchFrames then returns an empty list.
    if (frames.size() < 2)
        return result;

    // Set before the result is known to be valid, so valid must be checked before glide is read.
    result.glide = glideOf(frames);
    const auto settled = settledPitch(frames);
    if (!(settled.hz > 0.0))
        return result;
    // MIDI note number with its fraction, where 440 Hz is 69. A pitch of 50 Hz gives 31.35, stored
    // as note 31 and 35 cents.
    const double m = 12.0 * std::log2(settled.hz / 440.0) + 69.0;
    if (m < 0.0 || m > 127.0)
        return result;

    const long rounded = std::lround(m);
    result.valid = true;
    result.hz = settled.hz;
    result.note = juce::jlimit(0, 127, static_cast<int>(rounded));
    result.cents = static_cast<float>((m - static_cast<double>(rounded)) * 100.0);
    result.settled = static_cast<float>(settled.spread);
    result.approx = result.settled > approxSpreadSemitones;
    return result;
}

KeyResult analyseFile(const juce::File& file, juce::AudioFormatManager& formats)
{
    const auto reader = KickFileReader::open(file, formats);
    if (reader == nullptr || reader->numChannels < 1)
        return {};

    const auto firstPart = static_cast<juce::int64>(KickFileReader::rateOf(*reader) * fileSeconds);
    // Shorter files are read whole. The reader's length is at least 1 here, as open refuses empty
    // files.
    const int n = static_cast<int>(std::min(reader->lengthInSamples, firstPart));
    juce::AudioBuffer<float> buffer(static_cast<int>(reader->numChannels), n);
    if (!reader->read(&buffer, 0, n, 0, true, true))
        return {};
    // Must come before detect: the filters feed their output back, so a single NaN would spread to
    // all samples after it.
    KickFileReader::replaceNonFinite(buffer);
    // The reader's own rate, not the fallback from rateOf, so a file without a usable rate ends as
    // invalid and gets no pitch from a guessed one.
    return detect(buffer, reader->sampleRate);
}
} // namespace KeyDetector

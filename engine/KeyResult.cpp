/*
 * Turns a detected pitch into text and shifts it by semitones, leaving invalid results untouched.
 */
#include "KeyResult.h"

#include "ApproximatelyEqual.h"

#include <cmath>

namespace
{
const char* const noteNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr int highestNote = 127;
} // namespace

juce::String KeyResult::noteName() const
{
    if (!valid)
        return {};
    const int n = juce::jlimit(0, highestNote, note);
    // Note 60 is C4: 60 % 12 = 0 and 60 / 12 - 1 = 4.
    return juce::String(noteNames[n % 12]) + juce::String(n / 12 - 1);
}

juce::String KeyResult::toDisplayString() const
{
    if (!valid)
        return "--";
    return approx ? "~" + noteName() : noteName();
}

KeyResult KeyResult::transposed(float semitones) const
{
    if (!valid || orv::approximatelyEqual(semitones, 0.0f))
        return *this;

    const double movedHz = hz * std::pow(2.0, static_cast<double>(semitones) / 12.0);
    if (!(movedHz > 0.0))
        return *this;
    const double m = 12.0 * std::log2(movedHz / 440.0) + 69.0;
    // A shift that leaves the MIDI range is dropped whole, so the unshifted key comes back.
    if (!(m >= 0.0 && m <= highestNote))
        return *this;

    // The copy keeps glide, settled and approx, which are intervals or judgements that a shift
    // does not change.
    KeyResult moved = *this;
    moved.hz = movedHz;
    moved.note = juce::jlimit(0, highestNote, static_cast<int>(std::lround(m)));
    moved.cents = static_cast<float>((m - moved.note) * 100.0);
    return moved;
}

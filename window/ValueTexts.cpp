/*
 * Formats control values as text; toneText and tuneText round first and pick the sign from the
 * rounded number, so a tiny value reads as zero without a sign.
 */
#include "ValueTexts.h"

#include "engine/ApproximatelyEqual.h"

#include <cmath>

namespace
{
constexpr double outputSilenceDb = -59.9;
} // namespace

juce::String transientText(double value)
{
    return juce::String(juce::roundToInt(value * 100.0)) + "%";
}

juce::String toneText(double value)
{
    // 0.004 rounds to 0 percent and reads "0", not "+0%".
    const int percent = juce::roundToInt(value * 100.0);
    if (percent == 0)
        return "0";
    return (percent > 0 ? "+" : "") + juce::String(percent) + "%";
}

juce::String tuneText(double semitones)
{
    const double value = std::round(semitones * 100.0) / 100.0;
    if (orv::approximatelyEqual(value, 0.0))
        return "0 st";

    const double whole = std::round(value);
    juce::String number;
    // 3.0 becomes "3"; -1.5 differs from its rounding -2, is written "-1.50" and trimmed to
    // "-1.5".
    if (orv::approximatelyEqual(value, whole))
        number = juce::String(static_cast<int>(whole));
    else
        number = juce::String(value, 2).trimCharactersAtEnd("0");

    return (value > 0.0 ? "+" : "") + number + " st";
}

juce::String outputText(double decibels)
{
    if (decibels <= outputSilenceDb)
        return "-INF";
    return juce::String(decibels, 1) + " dB";
}

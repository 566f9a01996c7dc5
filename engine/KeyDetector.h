#pragma once

#include "KeyResult.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

// Finds the settled fundamental of a kick: the pitch that its tail holds once the attack's
// drop is over. Pure computation on the caller's thread; every call owns its buffers.
namespace KeyDetector
{
struct PitchFrame
{
    double timeMs = 0.0;
    double hz = 0.0;
    double rms = 0.0;
};

// Analyses every channel and sample of the buffer. Gives up with the invalid result when the
// calling thread is asked to exit, so a stopping background thread is never held up.
KeyResult detect(const juce::AudioBuffer<float>& buffer, double sampleRate);

// Analyses the first 1.5 seconds of a file.
KeyResult analyseFile(const juce::File& file, juce::AudioFormatManager& formats);

// Normalised square difference pitch estimate of one frame; hz and clarity stay 0 when no
// pitch is found.
void estimatePitch(const float* samples, int numSamples, double sampleRate, double minHz, double maxHz,
                   double& hz, float& clarity);

void filterZeroPhase(std::vector<float>& samples, const juce::IIRCoefficients& coefficients);

bool compareFramesByLevel(const PitchFrame& a, const PitchFrame& b);
} // namespace KeyDetector

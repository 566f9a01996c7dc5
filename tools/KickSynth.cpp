/*
 * Renders a recipe to mono float samples in one pass: a phase accumulator driven by a falling
 * pitch gives the body, a seeded generator gives the click, and both share the level and a short
 * closing fade. The recipe table supplies ready parameter sets, and rendering keeps no state
 * between calls.
 */
#include "KickSynth.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double releaseSeconds = 0.004;
} // namespace

std::vector<float> KickSynth::render(const KickRecipe& recipe, double sampleRate)
{
    const auto length = static_cast<size_t>(std::max(0.0, recipe.lengthSeconds * sampleRate));
    std::vector<float> out(length);

    // A zero glide would divide by zero; the huge rate instead drops the pitch to settledHz from
    // the second sample on.
    const double glideRate = recipe.glideSeconds > 0.0 ? 1.0 / recipe.glideSeconds : 1.0e9;
    const double ratio = recipe.startHz / recipe.settledHz;
    const double releaseSamples = releaseSeconds * sampleRate;
    const double norm = std::tanh(recipe.drive);
    uint32_t noiseState = 0x1234567u;
    double phase = 0.0;

    for (size_t i = 0; i < length; ++i)
    {
        const double t = static_cast<double>(i) / sampleRate;
        // The exponent falls from 1 to 0, so the pitch glides evenly in musical terms from startHz
        // to settledHz: 150 to 45 Hz has reached about 70 Hz after one glideSeconds.
        const double hz = recipe.settledHz * std::pow(ratio, std::exp(-t * glideRate));
        // Summing the phase keeps the sine continuous while the pitch moves.
        phase += twoPi * hz / sampleRate;

        double body = std::sin(phase) * std::exp(-t / recipe.decaySeconds);
        if (recipe.drive != 1.0)
            body = std::tanh(recipe.drive * body) / norm;

        noiseState = noiseState * 1664525u + 1013904223u;
        // The top 24 bits span 0 to 16777215, which maps to -1 up to just under 1.
        const double noise = static_cast<double>(noiseState >> 8) / 8388608.0 - 1.0;
        const double click = recipe.click * noise * std::exp(-t / 0.0015);

        const double remaining = static_cast<double>(length - i);
        const double tail = remaining < releaseSamples ? remaining / releaseSamples : 1.0;
        out[i] = static_cast<float>(recipe.level * (body + click) * tail);
    }
    return out;
}

const std::vector<KickRecipe>& KickSynth::factoryRecipes()
{
    static const std::vector<KickRecipe> recipes{
        {"ORV_Kick_Deep_01", 45.0, 150.0, 0.05, 0.45, 1.0, 0.25, 1.0, 0.9},
        {"ORV_Kick_Punchy_02", 55.0, 220.0, 0.025, 0.18, 0.5, 0.45, 1.6, 0.85},
        {"ORV_Kick_Sub_03", 41.2, 120.0, 0.07, 0.7, 1.6, 0.1, 1.0, 0.9},
        {"ORV_Kick_Tight_04", 65.4, 260.0, 0.015, 0.09, 0.3, 0.5, 1.3, 0.85},
        {"ORV_Kick_Boom_05", 49.0, 140.0, 0.06, 0.55, 1.2, 0.15, 1.0, 0.9},
        {"ORV_Kick_Click_06", 61.7, 300.0, 0.02, 0.14, 0.4, 0.9, 1.2, 0.8},
        {"ORV_Kick_Room_07", 52.0, 180.0, 0.035, 0.3, 0.8, 0.3, 1.1, 0.85},
        {"ORV_Kick_Hard_08", 58.3, 240.0, 0.02, 0.2, 0.45, 0.4, 2.5, 0.8},
    };
    return recipes;
}

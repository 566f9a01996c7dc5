#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A small synthetic kick: a sine that glides down to a settled pitch, an exponential decay
// and an optional noise click. Deterministic, so tests can rely on its pitch and length.
struct KickRecipe
{
    std::string name;
    double settledHz = 50.0;
    double startHz = 160.0;
    double glideSeconds = 0.04;
    double decaySeconds = 0.35;
    double lengthSeconds = 0.6;
    double click = 0.3;
    double drive = 1.0;
    double level = 0.9;
};

class KickSynth
{
public:
    static std::vector<float> render(const KickRecipe& recipe, double sampleRate);
    static const std::vector<KickRecipe>& factoryRecipes();
};

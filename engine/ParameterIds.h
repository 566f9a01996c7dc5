#pragma once

// The six parameter ids, shared by the engine and the window's attachments.
namespace ParameterIds
{
inline constexpr const char* transient = "transientAmount";
inline constexpr const char* punch = "punchAmount";
inline constexpr const char* length = "lengthAmount";
inline constexpr const char* tone = "toneAmount";
inline constexpr const char* tune = "tuneSemitones";
inline constexpr const char* outputGain = "outputGainDb";
} // namespace ParameterIds

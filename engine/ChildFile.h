#pragma once

#include <juce_core/juce_core.h>

// Children built from names read from disk or dropped in. The framework's getChildFile decodes the
// name and takes "~", "./" and "../" as path steps and trims a trailing "/"; an overlong "." or "/"
// ("\xc0\xae", "\xc0\xaf") or a Latin-1 "\xe0" read as the end of the text then turns a child into its
// folder or that folder's parent.
namespace ChildFile
{
// The folder's bytes, one "/" and the name's bytes: nothing decoded, resolved or trimmed.
juce::File named(const juce::File& folder, const juce::String& name);

// The first name of stem and suffix that is free in the folder, numbered as the framework numbers
// them (Kick.wav, Kick2.wav; Kick 1_2.wav; Kick (2).wav), but read at its bytes: the framework
// misreads a stem that is not UTF-8 and numbers "Caf\xe9 (1)" as "Caf\xe9 (1(1)".
juce::File nonexistent(const juce::File& folder, const juce::String& stem, const juce::String& suffix);
} // namespace ChildFile

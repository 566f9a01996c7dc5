#pragma once

#include <juce_core/juce_core.h>

// Creates folders whose paths need not be UTF-8. The framework's createDirectory first creates the
// parent it cuts off by characters, which for a name holding a stray byte is no folder above it:
// it then fails, or creates a folder that was never asked for.
namespace MissingFolders
{
// Creates the folder and every missing folder above it; ok when it is a folder afterwards.
juce::Result create(const juce::File& folder);
} // namespace MissingFolders

#pragma once

#include <juce_core/juce_core.h>

namespace orv
{
// Opens a web page with the desktop's default handler without going through a shell: on Linux
// xdg-open gets the address as its own argument, so nothing in it is ever run as a command.
class PageOpener
{
public:
    // Message thread only. Returns whether the handler could be started.
    static bool open(const juce::String& url);
};
} // namespace orv

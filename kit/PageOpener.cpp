#include "kit/PageOpener.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace orv
{
bool PageOpener::open(const juce::String& url)
{
    // A leading "-" would read as an option of the handler rather than as the address.
    if (url.isEmpty() || url.startsWithChar('-'))
        return false;

#if JUCE_LINUX || JUCE_BSD
    // Started handlers are kept until they end, so each one is reaped instead of left a zombie.
    static std::vector<std::unique_ptr<juce::ChildProcess>> handlers;
    handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                  [](const auto& handler) { return !handler->isRunning(); }),
                   handlers.end());

    auto handler = std::make_unique<juce::ChildProcess>();
    if (!handler->start(juce::StringArray{"xdg-open", url}, 0))
        return false;

    handlers.push_back(std::move(handler));
    return true;
#else
    return juce::URL(url).launchInDefaultBrowser();
#endif
}
} // namespace orv

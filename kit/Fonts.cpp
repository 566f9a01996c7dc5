/*
 * Turns the embedded Manrope data into fonts of a given height. A call such as semiBold runs
 * through semiBoldTypeface and getTypeface into the shared TypefaceCache, which creates a typeface
 * on first use and then finds it by data address. The cache lives just as long as somebody holds
 * the pointer from getShared; with no holder, a font call builds a cache, uses it and drops it
 * again.
 */
#include "kit/Fonts.h"

#include "BinaryData.h"

namespace orv
{
namespace Fonts
{
namespace
{
juce::Font makeFont(const juce::Typeface::Ptr& typeface, float height)
{
    juce::Font font(typeface);
    font.setHeight(height);
    return font;
}
} // namespace

std::shared_ptr<TypefaceCache> TypefaceCache::getShared()
{
    // Only the weak pointer is guarded: the cache itself is used on the message thread.
    static juce::SpinLock lock;
    static std::weak_ptr<TypefaceCache> current;

    const juce::SpinLock::ScopedLockType scope(lock);
    if (auto live = current.lock())
        return live;

    auto created = std::make_shared<TypefaceCache>();
    // Held weakly, so the cache and its typefaces go away with their last outside holder.
    current = created;
    return created;
}

// The address alone is the key; the size plays no part in the lookup.
juce::Typeface::Ptr TypefaceCache::getTypeface(const void* data, size_t size)
{
    if (const auto found = typefaces.find(data); found != typefaces.end())
        return found->second;

    auto typeface = juce::Typeface::createSystemTypefaceFor(data, size);
    typefaces.emplace(data, typeface);
    return typeface;
}

juce::Typeface::Ptr getTypeface(const void* data, size_t size)
{
    return TypefaceCache::getShared()->getTypeface(data, size);
}

juce::Typeface::Ptr semiBoldTypeface()
{
    return getTypeface(ZubBinary::ManropeSemiBold_ttf,
                       static_cast<size_t>(ZubBinary::ManropeSemiBold_ttfSize));
}

juce::Typeface::Ptr boldTypeface()
{
    return getTypeface(ZubBinary::ManropeBold_ttf, static_cast<size_t>(ZubBinary::ManropeBold_ttfSize));
}

juce::Typeface::Ptr regularTypeface()
{
    return getTypeface(ZubBinary::ManropeRegular_ttf, static_cast<size_t>(ZubBinary::ManropeRegular_ttfSize));
}

juce::Font semiBold(float height)
{
    return makeFont(semiBoldTypeface(), height);
}
juce::Font bold(float height)
{
    return makeFont(boldTypeface(), height);
}
juce::Font regular(float height)
{
    return makeFont(regularTypeface(), height);
}
} // namespace Fonts
} // namespace orv

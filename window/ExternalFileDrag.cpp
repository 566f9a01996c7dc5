/*
 * Picks the form in which a file is handed to the framework's drag: an encoded URL on Linux and
 * BSD, a plain path elsewhere.
 */
#include "ExternalFileDrag.h"

juce::String ExternalFileDrag::toFileUrl(const juce::File& file)
{
    return juce::URL(file).toString(false);
}

juce::String ExternalFileDrag::dragItemFor(const juce::File& file)
{
#if JUCE_LINUX || JUCE_BSD
    return toFileUrl(file);
#else
    return file.getFullPathName();
#endif
}

bool ExternalFileDrag::start(const juce::File& file)
{
    return juce::DragAndDropContainer::performExternalDragDropOfFiles({dragItemFor(file)}, false, nullptr,
                                                                      nullptr);
}

#pragma once

#include "KickSynth.h"
#include "engine/KickLibrary.h"
#include "support/TestKicks.h"
#include "window/ZubAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

// A real processor and its real editor over kicks written into this process's fresh HOME. No
// factory folder lies beside the test program, so every listed kick is a user kick.
class WindowFixture : public testing::Test
{
protected:
    void TearDown() override
    {
        editor.reset();
        processor.reset();
        orv::darkMode = false;
        juce::ModifierKeys::currentModifiers = {};
        // Not the framework's deleteRecursively: its folder reading overruns a buffer on some
        // names that are not UTF-8.
        std::filesystem::remove_all(getUserDataFolder().getFullPathName().toRawUTF8());
    }

    static juce::File userKick(const juce::String& relativePath)
    {
        return getUserKicksFolder().getChildFile(relativePath);
    }

    // Writes a short synthetic kick settling at the given pitch.
    static juce::File writeKick(const juce::File& file, double settledHz = 55.0)
    {
        KickRecipe recipe;
        recipe.settledHz = settledHz;
        recipe.lengthSeconds = 0.3;
        recipe.click = 0.0;
        EXPECT_TRUE(TestKicks::writeWav(file, KickSynth::render(recipe, 44100.0), 44100.0));
        return file;
    }

    static juce::File writeUserKick(const juce::String& relativePath, double settledHz = 55.0)
    {
        return writeKick(userKick(relativePath), settledHz);
    }

    void openEditor()
    {
        if (processor == nullptr)
            processor = std::make_unique<ZubAudioProcessor>();
        editor.reset(dynamic_cast<ZubAudioProcessorEditor*>(processor->createEditor()));
        ASSERT_NE(editor, nullptr);
    }

    ZubEditorContent& content() { return editor->content; }

    float parameter(const char* id) const { return processor->parameters.getRawParameterValue(id)->load(); }

    void setParameter(const char* id, float plainValue)
    {
        auto* p = processor->parameters.getParameter(id);
        p->setValueNotifyingHost(p->convertTo0to1(plainValue));
    }

    juce::Image renderPanel()
    {
        return content().createComponentSnapshot(content().getLocalBounds(), true, 1.0f);
    }

    std::unique_ptr<ZubAudioProcessor> processor;
    std::unique_ptr<ZubAudioProcessorEditor> editor;
};

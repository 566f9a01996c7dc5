#pragma once

#include "KeyCache.h"
#include "KeyResult.h"
#include "KickSample.h"
#include "KickVoice.h"
#include "PunchProcessor.h"
#include "ToneTilt.h"
#include "TransientShaper.h"
#include "kit/VersionChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// The engine of one instrument instance: parameters, the loaded kick, its voice and the
// effect chain, and the values the audio thread publishes to the window.
class ZubAudioProcessor : public juce::AudioProcessor
{
public:
    ZubAudioProcessor();
    ~ZubAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override;
    void prepareToPlay(double newSampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    void applyEffectChain(juce::AudioBuffer<float>& buffer, TransientShaper& transient, PunchProcessor& punchUnit,
                          ToneTilt& toneUnit, float gainStart, float gainEnd, float wetAmount) const;
    void triggerFromUi(float velocity);

    // Kick loading, on the message thread (or the thread a host restores state on).
    bool loadSample(const juce::File& file);
    KeyResult getCurrentKey() const;

    // Kick library: each call reads the disk afresh and uses no member state.
    static juce::File getFactoryKicksFolder();
    static juce::Array<juce::File> listFactoryKicks();
    static juce::Array<juce::File> listUserKicks();
    static juce::StringArray listUserKickFolders();
    static bool isUserKick(const juce::File& file);
    static juce::File resolveUserKickFolder(const juce::String& subfolder);
    static juce::String getUserKickSubfolder(const juce::File& kick);
    static juce::StringArray getSupportedExtensions();
    static juce::StringArray buildSupportedExtensions();
    static bool compareFileNamesNatural(const juce::File& a, const juce::File& b);
    static std::function<bool(const juce::File&, const juce::File&)>
    compareRelativePathsNatural(const juce::File& root);

    std::function<void()> onStateRestored;
    juce::AudioProcessorValueTreeState parameters;
    std::atomic<bool> compareEnabled{false};

    // Audio thread only (and prepareToPlay, which never overlaps it).
    float wet = 1.0f;
    float prevWet = 1.0f;
    double sampleRate = 44100.0;

    // Swapped only on the message thread under sampleLock; the message thread reads it freely.
    KickSample sample;
    KickVoice voice;
    juce::SpinLock sampleLock;
    TransientShaper transientShaper;
    PunchProcessor punch;
    ToneTilt tone;
    orv::VersionChecker versionChecker{
        {ZUB_UPDATE_URL, {ZUB_TRUSTED_DOWNLOAD_PREFIX_1, ZUB_TRUSTED_DOWNLOAD_PREFIX_2}}};

    // The loaded kick's key, guarded by keyLock.
    KeyResult currentKey;
    juce::SpinLock keyLock;
    orv::KeyCache keyCache;

    juce::AudioFormatManager formatManager;
    juce::MidiKeyboardState keyboardState;
    juce::String currentSamplePath;
    juce::String instanceId = juce::Uuid().toDashedString();
    float uiScale = 1.0f;
    bool uiDarkMode = false;
    bool showTooltips = true;
    std::atomic<juce::uint32> lastTriggerTime{0};
    float lastOutputGain = 1.0f;
    std::atomic<float> meterLevelLeft{0.0f};
    std::atomic<float> meterLevelRight{0.0f};

private:
    // Raw parameter values, looked up once so the audio thread never searches by id.
    struct RawParameters
    {
        std::atomic<float>* transient = nullptr;
        std::atomic<float>* punch = nullptr;
        std::atomic<float>* length = nullptr;
        std::atomic<float>* tone = nullptr;
        std::atomic<float>* tune = nullptr;
        std::atomic<float>* outputGain = nullptr;
    };

    float outputGainForBlock() const;
    void handleMidi(const juce::MidiMessageMetadata& event);
    void publishMeters(const juce::AudioBuffer<float>& buffer);

    RawParameters raw;

    JUCE_DECLARE_WEAK_REFERENCEABLE(ZubAudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZubAudioProcessor)
};

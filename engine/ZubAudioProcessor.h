#pragma once

#include "FavouritesStore.h"
#include "KeyCache.h"
#include "KeyResult.h"
#include "KickSample.h"
#include "KickVoice.h"
#include "ParameterSnapshot.h"
#include "PluginState.h"
#include "PunchProcessor.h"
#include "ToneTilt.h"
#include "TransientShaper.h"
#include "kit/VersionChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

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
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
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

    void applyEffectChain(juce::AudioBuffer<float>& buffer, TransientShaper& transient,
                          PunchProcessor& punchUnit, ToneTilt& toneUnit, float gainStart, float gainEnd,
                          float wetAmount) const;
    void triggerFromUi(float velocity);

    // Kick loading, on any thread but the audio thread: the window's, or the one a host restores
    // state on.
    bool loadSample(const juce::File& file);
    // Puts a decoded kick in place, with the path and key it was loaded with.
    void installSample(KickSample decoded, const juce::String& path, const KeyResult& key);
    KeyResult getCurrentKey() const;
    // The loaded kick, never changed once in place: a copy stays whole while another kick loads.
    std::shared_ptr<const KickSample> getSample() const;
    juce::String getCurrentSamplePath() const;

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

    // Plug-in state: rewrites a LENGTH value saved under an older knob mapping.
    static void migrateLengthCurve(juce::XmlElement& state);

    // Drag-out render and export, message thread.
    bool renderProcessedKick(juce::AudioBuffer<float>& out, double& renderSampleRate);
    juce::String exportProcessedKickForDrag();
    static juce::File getDragFolder();
    juce::File getInstanceDragFolder() const;

    // Interface settings in "ui.xml", message thread.
    static juce::File getUiSettingsFile();
    static juce::File getKeyCacheFile();
    static void readUiSettings(float& scale, bool& darkMode, bool& tooltips);
    static void writeUiSetting(const juce::String& name, const juce::var& value);
    void setUiScale(float scale);
    void setUiDarkMode(bool darkMode);
    void setShowTooltips(bool show);

    // Parameter snapshots: undo, redo and randomise, message thread.
    ParameterSnapshot captureSnapshot() const;
    void applySnapshot(const ParameterSnapshot& snapshot);
    void pushUndoStep();
    bool undo();
    bool redo();
    void randomise();
    void setParameterValue(const juce::String& parameterId, float plainValue);
    float getParameterValue(const juce::String& parameterId, float fallback) const;
    void resetShapingParameters();

    // Kick import, move and removal, message thread; they write only inside User Kicks.
    static juce::StringArray importKicks(const juce::StringArray& droppedPaths,
                                         const juce::String& subfolder);
    static juce::String moveUserKickToFolder(const juce::File& kick, const juce::String& subfolder);
    static bool removeUserKick(const juce::File& kick);

    std::function<void()> onStateRestored;
    juce::AudioProcessorValueTreeState parameters;
    std::atomic<bool> compareEnabled{false};

    // Audio thread only (and prepareToPlay, which never overlaps it).
    float wet = 1.0f;
    float prevWet = 1.0f;
    double sampleRate = 44100.0;

    // The audio thread's voice plays the loaded kick; sampleLock guards the voice's kick and play
    // state between the audio thread, which only tries it, and the swap of a new kick.
    KickVoice voice;
    juce::SpinLock sampleLock;
    TransientShaper transientShaper;
    PunchProcessor punch;
    ToneTilt tone;
    orv::VersionChecker versionChecker{
        {ZUB_UPDATE_URL, {ZUB_TRUSTED_DOWNLOAD_PREFIX_1, ZUB_TRUSTED_DOWNLOAD_PREFIX_2}}};
    // Favourite kick ids, a copy of the per-user file; message thread.
    juce::StringArray favourites = FavouritesStore::getFavourites();

    // The loaded kick's key, guarded by keyLock.
    KeyResult currentKey;
    juce::SpinLock keyLock;
    orv::KeyCache keyCache;

    juce::AudioFormatManager formatManager;
    juce::MidiKeyboardState keyboardState;
    juce::String instanceId = juce::Uuid().toDashedString();
    // Written under stateLock, by the window's setters and by a restore on any thread.
    std::atomic<float> uiScale{1.0f};
    std::atomic<bool> uiDarkMode{false};
    std::atomic<bool> showTooltips{true};
    static constexpr size_t maxUndoSteps = 64;
    std::vector<ParameterSnapshot> undoStack;
    std::vector<ParameterSnapshot> redoStack;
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

    // Moves one step from one history stack to the other, keeping the present on the other side.
    bool stepHistory(std::vector<ParameterSnapshot>& from, std::vector<ParameterSnapshot>& to);
    // Only an existing file inside User Kicks may be moved or removed.
    static bool isUserKickFile(const juce::File& file);
    static void setAsGesture(juce::RangedAudioParameter& parameter, float normalisedValue);
    // Moves wet one block's worth towards the compare switch.
    void advanceCompareFade(int numSamples);
    float outputGainForBlock() const;
    void handleMidi(const juce::MidiMessageMetadata& event);
    void publishMeters(const juce::AudioBuffer<float>& buffer);

    RawParameters raw;

    // The loaded kick and the path it was loaded from, made once and never changed, so that a copy
    // of the pointer stays whole however often another kick is put in place.
    struct LoadedKick
    {
        KickSample sample;
        juce::String path;
    };

    std::shared_ptr<const LoadedKick> getLoaded() const;
    bool renderKick(const LoadedKick& kick, juce::AudioBuffer<float>& out, double& renderSampleRate);
    // Decodes a kick and analyses its key, taking no lock.
    bool decodeKick(const juce::File& file, KickSample& decoded, KeyResult& key);
    void clearHistory();

    // A host may save and restore on threads of its own: everything the save reads (the
    // parameters, the kick, its path and the settings) changes only under stateLock. It is held
    // for swaps and for the save and restore of the state itself, never while a kick is decoded
    // or a file is touched, and the audio thread never takes it.
    template <typename Value> void storeForSave(std::atomic<Value>& member, Value value)
    {
        const juce::ScopedLock lock(stateLock);
        member = value;
    }
    PluginState::Settings currentSettings() const;
    juce::CriticalSection stateLock;
    // Replaced under stateLock and sampleLock. The voice points into it; a replaced kick is freed
    // by whoever drops the last copy, never by the audio thread, which holds none.
    std::shared_ptr<const LoadedKick> loaded = std::make_shared<const LoadedKick>();
    // Audio thread: the block before this one was bypassed.
    bool bypassedBefore = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE(ZubAudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZubAudioProcessor)
};

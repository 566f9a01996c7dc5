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
#include <optional>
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

    void applyEffectChain(juce::AudioBuffer<float>& buffer, TransientShaper& transient,
                          PunchProcessor& punchUnit, ToneTilt& toneUnit, float gainStart, float gainEnd,
                          float wetAmount) const;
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

    // Swapped only on the message thread under stateLock and sampleLock; the message thread reads
    // it freely.
    KickSample sample;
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
    // The loaded kick's path and the interface settings: written on the message thread under
    // stateLock through loadSample and the setters, read there freely.
    juce::String currentSamplePath;
    juce::String instanceId = juce::Uuid().toDashedString();
    float uiScale = 1.0f;
    bool uiDarkMode = false;
    bool showTooltips = true;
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
    float outputGainForBlock() const;
    void handleMidi(const juce::MidiMessageMetadata& event);
    void publishMeters(const juce::AudioBuffer<float>& buffer);

    RawParameters raw;

    // A host may save on a thread of its own: everything the save reads (the kick, its path, the
    // settings and a restore not yet applied) changes only under stateLock. It is held for swaps
    // and for the save and restore of the state itself, never while a kick is decoded or a file is
    // touched, and the audio thread never takes it.
    template <typename Value> void storeForSave(Value& member, Value value)
    {
        const juce::ScopedLock lock(stateLock);
        member = value;
    }
    void applyPendingRestore();
    PluginState::Settings currentSettings() const;
    juce::CriticalSection stateLock;
    // A restore's kick and settings until the message thread has applied them; the count tells
    // a restore that arrives while an earlier one is applied from that earlier one.
    std::optional<PluginState::Restored> pendingRestore;
    juce::uint32 restoresReceived = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE(ZubAudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZubAudioProcessor)
};

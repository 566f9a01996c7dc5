/*
 * Plays a kick from MIDI, runs it through the transient, punch, tone, gain and clip stages, and
 * manages what surrounds that: saved state, undo history, interface settings, the kick library and
 * drag export. `processBlock` and the offline `renderKick` share `applyEffectChain` but bring
 * their own voice and units. A kick is decoded without a lock and put in place by `installSample`,
 * which takes `stateLock` before `sampleLock`; `processBlock` only tries the latter, so it never
 * waits for a load. The voice has no kick until `prepareToPlay` has run.
 */
#include "ZubAudioProcessor.h"

#include "ApproximatelyEqual.h"
#include "CheckedCopy.h"
#include "ChildFile.h"
#include "DragExport.h"
#include "DragFolder.h"
#include "FreedesktopTrash.h"
#include "KeyDetector.h"
#include "KickDisplayName.h"
#include "KickImporter.h"
#include "KickLibrary.h"
#include "MissingFolders.h"
#include "ParameterIds.h"
#include "PathBytes.h"
#include "RandomiseRanges.h"
#include "SoftClip.h"
#include "UiSettings.h"
#include "window/ZubAudioProcessorEditor.h"

#include <cmath>

namespace
{
constexpr double fallbackRate = 44100.0;
constexpr double tailSeconds = 2.0;
constexpr double compareFadeSeconds = 0.08;
constexpr int gainSliceSamples = 8;
constexpr float silenceFloorDb = -59.9f;
constexpr float decibelFloor = -100.0f;
constexpr float velocityScale = 1.0f / 127.0f;
constexpr double meterHalfLifeSeconds = 0.0509;
constexpr int allSoundOff = 120;
constexpr int allNotesOff = 123;
// Puts -12 dB at the middle of the OUTPUT range.
const float outputSkew = std::log(0.5f) / std::log(2.0f / 3.0f);

std::unique_ptr<juce::AudioParameterFloat> makeParameter(const char* id, const char* name, float start,
                                                         float end, float interval, float skew,
                                                         float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat>(
        juce::ParameterID{id, 0}, name, juce::NormalisableRange<float>(start, end, interval, skew),
        defaultValue);
}
} // namespace

ZubAudioProcessor::ZubAudioProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, nullptr, "PARAMETERS", createParameterLayout())
{
    // Looked up once, so the audio thread reads plain atomics with no search by id. They belong to
    // `parameters` and stay valid through `replaceState`, which changes values and not the
    // parameters themselves.
    raw.transient = parameters.getRawParameterValue(ParameterIds::transient);
    raw.punch = parameters.getRawParameterValue(ParameterIds::punch);
    raw.length = parameters.getRawParameterValue(ParameterIds::length);
    raw.tone = parameters.getRawParameterValue(ParameterIds::tone);
    raw.tune = parameters.getRawParameterValue(ParameterIds::tune);
    raw.outputGain = parameters.getRawParameterValue(ParameterIds::outputGain);

    formatManager.registerBasicFormats();
    const auto settings = UiSettings::read(getUiSettingsFile());
    // The per-user file gives a new instance its starting values; a state restored later overrides
    // those it carries.
    uiScale = settings.uiScale;
    uiDarkMode = settings.uiDarkMode;
    showTooltips = settings.showTooltips;
    // Made here once: a host thread's restore takes a weak reference, and making the first one
    // is not thread-safe.
    masterReference.getSharedPointer(this);

    keyCache.setCacheFile(getKeyCacheFile());

    const auto factoryKicks = listFactoryKicks();
    if (!factoryKicks.isEmpty())
        loadSample(factoryKicks.getFirst());
}

ZubAudioProcessor::~ZubAudioProcessor()
{
    // Callbacks still queued by `setStateInformation` find a null reference from here on.
    masterReference.clear();
}

// The defaults leave the kick unshaped: no transient or punch, full length, flat tone, no tuning
// and 0 dB.
juce::AudioProcessorValueTreeState::ParameterLayout ZubAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add(makeParameter(ParameterIds::transient, "Transient", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f));
    layout.add(makeParameter(ParameterIds::punch, "Punch", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f));
    layout.add(makeParameter(ParameterIds::length, "Length", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f));
    layout.add(makeParameter(ParameterIds::tone, "Tone", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f));
    layout.add(makeParameter(ParameterIds::tune, "Tune", -12.0f, 12.0f, 0.01f, 1.0f, 0.0f));
    // -12 dB lies at (-12 + 60) / 72 = 2/3 of the range, and (2/3) to the power of the skew, about
    // 1.71, is 1/2.
    layout.add(makeParameter(ParameterIds::outputGain, "Output", -60.0f, 12.0f, 0.1f, outputSkew, 0.0f));
    return layout;
}

const juce::String ZubAudioProcessor::getName() const
{
    return "ZUB";
}

void ZubAudioProcessor::prepareToPlay(double newSampleRate, int)
{
    {
        // A host may restore, and so swap the kick, on another thread meanwhile.
        const juce::SpinLock::ScopedLockType lock(sampleLock);
        voice.prepare(newSampleRate);
        voice.sample = &loaded->sample;
    }
    transientShaper.prepare(newSampleRate);
    punch.prepare(newSampleRate);
    tone.prepare(newSampleRate);
    sampleRate = newSampleRate > 0.0 ? newSampleRate : fallbackRate;
    // Keys held before the restart are forgotten, along with pad notes still waiting for a block.
    keyboardState.reset();
}

void ZubAudioProcessor::releaseResources() {}

double ZubAudioProcessor::getTailLengthSeconds() const
{
    return tailSeconds;
}

bool ZubAudioProcessor::acceptsMidi() const
{
    return true;
}

bool ZubAudioProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorEditor* ZubAudioProcessor::createEditor()
{
    // Set before the editor is constructed, so that its components can be built in the right
    // colours from the start.
    orv::darkMode = uiDarkMode;
    return new ZubAudioProcessorEditor(*this);
}

bool ZubAudioProcessor::hasEditor() const
{
    return true;
}

int ZubAudioProcessor::getNumPrograms()
{
    return 1;
}

int ZubAudioProcessor::getCurrentProgram()
{
    return 0;
}

void ZubAudioProcessor::setCurrentProgram(int) {}

const juce::String ZubAudioProcessor::getProgramName(int)
{
    return {};
}

void ZubAudioProcessor::changeProgramName(int, const juce::String&) {}

// Parameters, settings and kick path are gathered under one hold of `stateLock`, so a kick loaded
// on another thread is in the blob either with its path or not at all. The conversion to binary
// needs only the local XML and runs after the lock. Without XML `destData` stays as it was.
void ZubAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    std::unique_ptr<juce::XmlElement> xml;
    {
        const juce::ScopedLock lock(stateLock);
        xml = parameters.copyState().createXml();
        if (xml == nullptr)
            return;
        PluginState::addSettings(*xml, currentSettings());
    }
    copyXmlToBinary(*xml, destData);
}

void ZubAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    auto xml = PluginState::parse(data, sizeInBytes);
    if (xml == nullptr)
        return;

    // Comes before `takeRestored`, which strips every root attribute and would leave the migration
    // none to read.
    migrateLengthCurve(*xml);
    const auto restored = PluginState::takeRestored(*xml);
    PluginState::dropUnusableParameters(*xml);

    // Decoded here, before any lock: a host that renders straight after restoring on a thread of
    // its own hears the saved kick from the first block.
    KickSample kick;
    KeyResult key;
    // An empty path is not tried at all. When there is no path or decoding fails, the kick now
    // loaded stays, while the parameters and settings are still restored.
    const bool kickDecoded =
        restored.samplePath.isNotEmpty() && decodeKick(PathBytes::fileAt(restored.samplePath), kick, key);
    {
        // A save meanwhile sees the parameters, the settings and the kick of one state.
        const juce::ScopedLock lock(stateLock);
        parameters.replaceState(juce::ValueTree::fromXml(*xml));
        // A setting the blob lacks keeps its present value.
        uiScale = restored.uiScale.value_or(uiScale);
        uiDarkMode = restored.uiDarkMode.value_or(uiDarkMode);
        showTooltips = restored.showTooltips.value_or(showTooltips);
        if (kickDecoded)
            installSample(std::move(kick), restored.samplePath, key);
    }

    // The undo history belongs to the message thread.
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    if (onMessageThread)
        clearHistory();
    // The listener is told from the message loop in both cases, never from inside this call. The
    // processor may be deleted before the message is handled, hence the weak reference.
    juce::MessageManager::callAsync(
        [processor = juce::WeakReference<ZubAudioProcessor>(this), onMessageThread]
        {
            if (processor == nullptr)
                return;
            if (!onMessageThread)
                processor->clearHistory();
            if (processor->onStateRestored)
                processor->onStateRestored();
        });
}

bool ZubAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void ZubAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    buffer.clear();
    // Notes played on the pad while bypassed are dropped, as the host's are.
    keyboardState.processNextMidiBuffer(midiMessages, 0, n, !bypassedBefore);
    bypassedBefore = false;

    // Must come first: the voice length and the effect amounts below both depend on the new `wet`.
    advanceCompareFade(n);

    const float length = raw.length->load();
    // Blends LENGTH towards 1, the uncut kick, as the compare fade closes: a knob at 0.4 with
    // `wet` at 0.5 gives 0.5 * 0.6 + 0.4 = 0.7.
    voice.setLength((1.0f - wet) * (1.0f - length) + length);
    // Twelve semitones up doubles the playback speed and twelve down halves it.
    voice.pitchRatio = std::pow(2.0, raw.tune->load() / 12.0);

    // While another thread holds the lock, this block gets no voice and its events are passed
    // over; the effects still run on, so their tails and followers keep time.
    if (sampleLock.tryEnter())
    {
        int rendered = 0;
        for (const auto event : midiMessages)
        {
            // Rendering stops at each event so that a hit starts on its own sample: in a block of
            // 512 with a note at 100, samples 0 to 99 are rendered, the voice is triggered, and
            // the other 412 follow. Positions outside the block are pulled to its edges, and
            // events at the same position share one stop.
            const int position = juce::jlimit(0, n, event.samplePosition);
            if (position > rendered)
            {
                voice.render(buffer, rendered, position - rendered);
                rendered = position;
            }
            handleMidi(event);
        }
        if (rendered < n)
            voice.render(buffer, rendered, n - rendered);
        sampleLock.exit();
    }

    const float gain = outputGainForBlock();
    // A settled compare fade needs one pass over the block. A moving one is cut into slices of 8
    // samples, because the units take one amount per call and a whole block at a time would step
    // audibly.
    if (orv::approximatelyEqual(wet, prevWet))
    {
        applyEffectChain(buffer, transientShaper, punch, tone, lastOutputGain, gain, wet);
    }
    else
    {
        const int channels = buffer.getNumChannels();
        for (int offset = 0; offset < n; offset += gainSliceSamples)
        {
            const int len = std::min(gainSliceSamples, n - offset);
            // The gain ramp is split so that the slices meet: at offset 256 of 512 the slice
            // covers 0.5 to 0.516 of the way, and the next one starts at 0.516. The wet amount
            // steps once per slice and lands exactly on `wet` in the last.
            const float t0 = static_cast<float>(offset) / static_cast<float>(n);
            const float t1 = static_cast<float>(offset + len) / static_cast<float>(n);
            // Refers to the block's own samples, so the effects write straight into `buffer`.
            juce::AudioBuffer<float> slice(buffer.getArrayOfWritePointers(), channels, offset, len);
            applyEffectChain(slice, transientShaper, punch, tone,
                             lastOutputGain + (gain - lastOutputGain) * t0,
                             lastOutputGain + (gain - lastOutputGain) * t1, prevWet + (wet - prevWet) * t1);
        }
    }

    prevWet = wet;
    lastOutputGain = gain;
    if (n > 0)
        publishMeters(buffer);
}

void ZubAudioProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    buffer.clear();
    // Nothing of a hit struck before the bypass may sound after it. A busy lock means a kick is
    // being put in place, which stops the voice as well.
    if (sampleLock.tryEnter())
    {
        voice.reset();
        sampleLock.exit();
    }
    transientShaper.reset();
    punch.reset();
    tone.reset();
    meterLevelLeft.store(0.0f);
    meterLevelRight.store(0.0f);
    // The compare fade and the gain ramp move on as if the block had been played silent, so the
    // first block after the bypass starts from the compare state and the OUTPUT that hold now.
    advanceCompareFade(buffer.getNumSamples());
    prevWet = wet;
    lastOutputGain = outputGainForBlock();
    bypassedBefore = true;
}

void ZubAudioProcessor::advanceCompareFade(int numSamples)
{
    // `wet` is 1 for the shaped sound and 0 for the compared, unshaped one.
    const float target = compareEnabled.load() ? 0.0f : 1.0f;
    // The share of a full fade that this block covers. At 44100 Hz the fade takes 3528 samples, so
    // a block of 512 moves `wet` by 0.145. The floor of 1 keeps the division defined, and the
    // limits on the next line stop the fade at its target.
    const auto step = static_cast<float>(numSamples / std::max(sampleRate * compareFadeSeconds, 1.0));
    wet = target > wet ? std::min(wet + step, target) : std::max(wet - step, target);
}

void ZubAudioProcessor::handleMidi(const juce::MidiMessageMetadata& event)
{
    // Raw bytes, so a long message is never copied to the heap on the audio thread.
    if (event.numBytes < 3)
        return;

    // The low four bits hold the channel, so dropping them makes all 16 channels play the kick.
    const auto status = event.data[0] & 0xf0;
    // A note-on with velocity 0 is MIDI's other form of a note-off. Note-offs do nothing here: a
    // kick plays out however short the key press. The note number is not used either, so every key
    // sounds the same.
    if (status == 0x90 && event.data[2] > 0)
    {
        voice.trigger(static_cast<float>(event.data[2]) * velocityScale);
        lastTriggerTime.store(juce::Time::getMillisecondCounter());
    }
    else if (status == 0xb0 && (event.data[1] == allNotesOff || event.data[1] == allSoundOff))
    {
        voice.reset();
    }
}

float ZubAudioProcessor::outputGainForBlock() const
{
    const float db = raw.outputGain->load();
    // The bottom of the range means silence, not the 0.001 that -60 dB would give. The second test
    // is negated so that a NaN is silent as well.
    if (db <= silenceFloorDb || !(db > decibelFloor))
        return 0.0f;
    // Decibels to linear gain: -6 dB becomes 10^-0.3 = 0.501.
    return std::pow(10.0f, db * 0.05f);
}

void ZubAudioProcessor::publishMeters(const juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    // The fall depends on the block's duration, so the meters drop equally fast at any block size.
    // At 44100 Hz a block of 512 keeps 0.5^(0.0116 / 0.0509) = 85% of the old level.
    const auto decay =
        static_cast<float>(std::pow(0.5, (n / std::max(sampleRate, 1.0)) / meterHalfLifeSeconds));
    const int channels = buffer.getNumChannels();
    const float peakLeft = channels > 0 ? buffer.getMagnitude(0, 0, n) : 0.0f;
    // A mono buffer shows its one channel on both meters.
    const float peakRight = channels > 1 ? buffer.getMagnitude(1, 0, n) : peakLeft;
    meterLevelLeft.store(std::max(meterLevelLeft.load() * decay, peakLeft));
    meterLevelRight.store(std::max(meterLevelRight.load() * decay, peakRight));
}

// Sets the units' amounts and runs them in place, for the live block, for a slice of it, and for
// the offline render. The units keep state between calls, so one set must see consecutive
// stretches of one signal.
void ZubAudioProcessor::applyEffectChain(juce::AudioBuffer<float>& buffer, TransientShaper& transient,
                                         PunchProcessor& punchUnit, ToneTilt& toneUnit, float gainStart,
                                         float gainEnd, float wetAmount) const
{
    // Scaling by the wet amount takes each stage to neutral at 0; a knob at 0.8 with half the fade
    // done acts as 0.4. The OUTPUT gain and the clip are not scaled, so both sides of a comparison
    // pass through them.
    const float w = juce::jlimit(0.0f, 1.0f, wetAmount);
    transient.amount = juce::jlimit(0.0f, 1.0f, raw.transient->load() * w);
    transient.process(buffer);
    punchUnit.amount = juce::jlimit(0.0f, 1.0f, raw.punch->load() * w);
    punchUnit.process(buffer);
    toneUnit.tone = juce::jlimit(-1.0f, 1.0f, raw.tone->load() * w);
    toneUnit.process(buffer);

    if (orv::approximatelyEqual(gainStart, gainEnd))
    {
        if (!orv::approximatelyEqual(gainEnd, 1.0f))
            buffer.applyGain(gainEnd);
    }
    else
    {
        buffer.applyGainRamp(0, buffer.getNumSamples(), gainStart, gainEnd);
    }

    // Comes after the gain, which can reach +12 dB or about 3.98, so that the result still stays
    // within 1.0.
    softClip(buffer);
}

void ZubAudioProcessor::triggerFromUi(float velocity)
{
    // The voice belongs to the audio thread; the note reaches it as the pad's notes do.
    constexpr int channel = 1;
    constexpr int note = 60;
    keyboardState.noteOn(channel, note, velocity);
    // Releases the key at once, since nothing else would; the note-off has no effect on the voice.
    keyboardState.noteOff(channel, note, 0.0f);
}

// Decodes first and installs only on success, so a file that cannot be read leaves the present
// kick playing.
bool ZubAudioProcessor::loadSample(const juce::File& file)
{
    KickSample decoded;
    KeyResult key;
    if (!decodeKick(file, decoded, key))
        return false;
    installSample(std::move(decoded), file.getFullPathName(), key);
    return true;
}

bool ZubAudioProcessor::decodeKick(const juce::File& file, KickSample& decoded, KeyResult& key)
{
    if (!decoded.loadFromFile(file, formatManager))
        return false;
    key = KeyDetector::detect(decoded.buffer, decoded.sampleRate);
    return true;
}

void ZubAudioProcessor::installSample(KickSample decoded, const juce::String& path, const KeyResult& key)
{
    // Made before the locks; the kick it replaces is freed after them, here or wherever its last
    // copy is dropped.
    std::shared_ptr<const LoadedKick> next =
        std::make_shared<const LoadedKick>(LoadedKick{std::move(decoded), path});
    // Held to the end, so that two loads at the same time cannot leave the kick of one beside the
    // key of the other. Code that needs both locks must take them in this order.
    const juce::ScopedLock stateGuard(stateLock);
    {
        const juce::SpinLock::ScopedLockType lock(sampleLock);
        // `loaded` changes with both locks held, so a reader needs just one: the audio thread uses
        // `sampleLock`, and the save and `getLoaded` use `stateLock`.
        std::swap(loaded, next);
        // Until prepareToPlay the voice has no kick.
        if (voice.sample != nullptr)
            voice.sample = &loaded->sample;
        // The voice stops here, because its place in the old kick means nothing in the new one.
        voice.fadeState = KickVoice::none;
        voice.fadeLevel = 1.0f;
        voice.playing = false;
    }
    const juce::SpinLock::ScopedLockType keyGuard(keyLock);
    currentKey = key;
}

KeyResult ZubAudioProcessor::getCurrentKey() const
{
    const juce::SpinLock::ScopedLockType lock(keyLock);
    return currentKey;
}

std::shared_ptr<const KickSample> ZubAudioProcessor::getSample() const
{
    auto kick = getLoaded();
    // Points at the sample but shares ownership of the whole `LoadedKick`, so a caller can go on
    // reading it after another kick has been installed.
    return {kick, &kick->sample};
}

juce::String ZubAudioProcessor::getCurrentSamplePath() const
{
    return getLoaded()->path;
}

std::shared_ptr<const ZubAudioProcessor::LoadedKick> ZubAudioProcessor::getLoaded() const
{
    const juce::ScopedLock lock(stateLock);
    return loaded;
}

juce::File ZubAudioProcessor::getFactoryKicksFolder()
{
    return KickLibrary::findFactoryKicksFolder(
        juce::File::getSpecialLocation(juce::File::currentApplicationFile),
        juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory));
}

juce::Array<juce::File> ZubAudioProcessor::listFactoryKicks()
{
    return KickLibrary::listFactoryKicks(getFactoryKicksFolder());
}

juce::Array<juce::File> ZubAudioProcessor::listUserKicks()
{
    return KickLibrary::listUserKicks(getUserKicksFolder());
}

juce::StringArray ZubAudioProcessor::listUserKickFolders()
{
    return KickLibrary::listUserKickFolders(getUserKicksFolder());
}

bool ZubAudioProcessor::isUserKick(const juce::File& file)
{
    return PathBytes::isInside(file, getUserKicksFolder());
}

// Guards moving and removing: a factory kick, a folder or a file already gone is refused.
bool ZubAudioProcessor::isUserKickFile(const juce::File& file)
{
    return isUserKick(file) && file.existsAsFile();
}

juce::File ZubAudioProcessor::resolveUserKickFolder(const juce::String& subfolder)
{
    return KickLibrary::resolveFolder(getUserKicksFolder(), subfolder);
}

juce::String ZubAudioProcessor::getUserKickSubfolder(const juce::File& kick)
{
    return KickLibrary::getSubfolder(kick, getUserKicksFolder());
}

juce::StringArray ZubAudioProcessor::getSupportedExtensions()
{
    return KickLibrary::getSupportedExtensions();
}

juce::StringArray ZubAudioProcessor::buildSupportedExtensions()
{
    return KickLibrary::buildSupportedExtensions();
}

bool ZubAudioProcessor::compareFileNamesNatural(const juce::File& a, const juce::File& b)
{
    return KickLibrary::compareNatural(PathBytes::fileName(a), PathBytes::fileName(b));
}

std::function<bool(const juce::File&, const juce::File&)>
ZubAudioProcessor::compareRelativePathsNatural(const juce::File& root)
{
    // The root is captured by value because the comparator outlives this call.
    return [root](const juce::File& a, const juce::File& b)
    { return KickLibrary::compareNatural(getRelativeKickPath(a, root), getRelativeKickPath(b, root)); };
}

void ZubAudioProcessor::migrateLengthCurve(juce::XmlElement& state)
{
    PluginState::migrateLengthCurve(state);
}

// Reads `loaded` directly, so the caller must hold `stateLock`. A kick without samples is saved as
// an empty path.
PluginState::Settings ZubAudioProcessor::currentSettings() const
{
    PluginState::Settings settings;
    if (loaded->sample.buffer.getNumSamples() > 0)
        settings.samplePath = loaded->path;
    settings.uiScale = uiScale;
    settings.uiDarkMode = uiDarkMode;
    settings.showTooltips = showTooltips;
    return settings;
}

void ZubAudioProcessor::clearHistory()
{
    undoStack.clear();
    redoStack.clear();
}

bool ZubAudioProcessor::renderProcessedKick(juce::AudioBuffer<float>& out, double& renderSampleRate)
{
    // The temporary shared pointer lives until the call returns, which keeps the kick in memory
    // for the whole render.
    return renderKick(*getLoaded(), out, renderSampleRate);
}

// Renders one full-velocity hit at the kick's own sample rate, with the current knobs and the
// compare switch ignored. An empty kick returns false before `out` is touched.
bool ZubAudioProcessor::renderKick(const LoadedKick& kick, juce::AudioBuffer<float>& out,
                                   double& renderSampleRate)
{
    const auto& kickSample = kick.sample;
    const int kickSamples = kickSample.buffer.getNumSamples();
    if (kickSamples < 1)
        return false;

    const double rate = kickSample.sampleRate;
    const double ratio = std::pow(2.0, raw.tune->load() / 12.0);
    const int total = DragExport::renderLength(kickSamples, ratio, rate);
    out.setSize(2, total);
    out.clear();

    // Private copies, so the audio thread keeps playing undisturbed.
    KickVoice renderVoice;
    renderVoice.prepare(rate);
    renderVoice.sample = &kickSample;
    renderVoice.setLength(raw.length->load());
    renderVoice.pitchRatio = ratio;
    TransientShaper renderTransient;
    PunchProcessor renderPunch;
    ToneTilt renderTone;
    renderTransient.prepare(rate);
    renderPunch.prepare(rate);
    renderTone.prepare(rate);

    renderVoice.trigger(1.0f);
    const float gain = outputGainForBlock();
    for (int offset = 0; offset < total; offset += DragExport::renderBlockSamples)
    {
        const int length = std::min(DragExport::renderBlockSamples, total - offset);
        // A view into `out`, so each block lands in its final place without a copy.
        juce::AudioBuffer<float> block(out.getArrayOfWritePointers(), out.getNumChannels(), offset, length);
        block.clear();
        renderVoice.render(block, 0, length);
        // Equal start and end gains make a constant gain, and a wet amount of 1 applies the knobs
        // in full.
        applyEffectChain(block, renderTransient, renderPunch, renderTone, gain, gain, 1.0f);
    }

    DragExport::trimSilentTail(out, rate);
    DragExport::foldToMonoWhenEqual(out);
    renderSampleRate = rate;
    return true;
}

juce::String ZubAudioProcessor::exportProcessedKickForDrag()
{
    // The kick and the name it gives the file come from one copy, whatever loads meanwhile.
    const auto kick = getLoaded();
    juce::AudioBuffer<float> buffer;
    double rate = 0.0;
    if (!renderKick(*kick, buffer, rate))
        return {};

    auto name = makeKickDisplayName(PathBytes::afterLastSlash(kick->path));
    if (name.isEmpty())
        name = DragExport::defaultName;

    const auto dragFolder = getDragFolder();
    const auto folder = getInstanceDragFolder();
    // The shared folder is prepared first, since the instance's own folder lies inside it.
    if (!DragFolder::prepare(dragFolder) || !DragFolder::prepare(folder))
        return {};

    const auto now = juce::Time::currentTimeMillis();
    DragFolder::removeStaleFiles(folder, now, DragFolder::ownFileLifetimeMs);
    DragFolder::removeStaleInstanceFolders(dragFolder, folder, now);

    const auto file = DragExport::nextFileFor(folder, name);
    // Writes only directly inside the instance's folder. Any failure gives an empty path, which
    // tells the caller there is nothing to drag.
    if (PathBytes::same(PathBytes::parent(file), folder) && DragExport::writeWav(file, buffer, rate))
        return file.getFullPathName();
    return {};
}

juce::File ZubAudioProcessor::getDragFolder()
{
    return DragFolder::location();
}

juce::File ZubAudioProcessor::getInstanceDragFolder() const
{
    return ChildFile::named(getDragFolder(), instanceId);
}

juce::File ZubAudioProcessor::getUiSettingsFile()
{
    return ChildFile::named(getUserDataFolder(), "ui.xml");
}

juce::File ZubAudioProcessor::getKeyCacheFile()
{
    return ChildFile::named(PathBytes::parent(getUiSettingsFile()), "keycache.xml");
}

void ZubAudioProcessor::readUiSettings(float& scale, bool& darkMode, bool& tooltips)
{
    const auto settings = UiSettings::read(getUiSettingsFile());
    scale = settings.uiScale;
    darkMode = settings.uiDarkMode;
    tooltips = settings.showTooltips;
}

void ZubAudioProcessor::writeUiSetting(const juce::String& name, const juce::var& value)
{
    UiSettings::write(getUiSettingsFile(), name, value);
}

void ZubAudioProcessor::setUiScale(float scale)
{
    // Sanitised before the comparison, so a request for 0.9 counts as 1.0 and touches nothing if
    // that is already set. A real change goes both to this instance, for its saved state, and to
    // the per-user file, for instances created later.
    const float s = sanitiseUiScale(scale);
    if (orv::approximatelyEqual(s, uiScale.load()))
        return;
    storeForSave(uiScale, s);
    writeUiSetting(UiSettings::scaleAttribute, static_cast<double>(s));
}

void ZubAudioProcessor::setUiDarkMode(bool darkMode)
{
    if (darkMode == uiDarkMode)
        return;
    storeForSave(uiDarkMode, darkMode);
    writeUiSetting(UiSettings::darkModeAttribute, darkMode);
}

void ZubAudioProcessor::setShowTooltips(bool show)
{
    if (show == showTooltips)
        return;
    storeForSave(showTooltips, show);
    writeUiSetting(UiSettings::tooltipsAttribute, show);
}

// The fallbacks match the defaults in `createParameterLayout`.
ParameterSnapshot ZubAudioProcessor::captureSnapshot() const
{
    ParameterSnapshot snapshot;
    snapshot.transientAmount = getParameterValue(ParameterIds::transient, 0.0f);
    snapshot.punchAmount = getParameterValue(ParameterIds::punch, 0.0f);
    snapshot.lengthAmount = getParameterValue(ParameterIds::length, 1.0f);
    snapshot.toneAmount = getParameterValue(ParameterIds::tone, 0.0f);
    snapshot.outputGainDb = getParameterValue(ParameterIds::outputGain, 0.0f);
    snapshot.tuneSemitones = getParameterValue(ParameterIds::tune, 0.0f);
    snapshot.samplePath = getCurrentSamplePath();
    return snapshot;
}

void ZubAudioProcessor::applySnapshot(const ParameterSnapshot& snapshot)
{
    const auto& path = snapshot.samplePath;
    // The kick is decoded again only if the path differs and the file still exists. Otherwise the
    // present kick stays and only the parameters go back.
    if (const auto kick = PathBytes::fileAt(path);
        !PathBytes::same(path, getCurrentSamplePath()) && kick.existsAsFile())
        loadSample(kick);

    setParameterValue(ParameterIds::transient, snapshot.transientAmount);
    setParameterValue(ParameterIds::punch, snapshot.punchAmount);
    setParameterValue(ParameterIds::length, snapshot.lengthAmount);
    setParameterValue(ParameterIds::tone, snapshot.toneAmount);
    setParameterValue(ParameterIds::outputGain, snapshot.outputGainDb);
    setParameterValue(ParameterIds::tune, snapshot.tuneSemitones);
}

// Call this before making a change, since it records the state as it is now. A new step ends the
// redo branch, and past `maxUndoSteps` the oldest step is dropped.
void ZubAudioProcessor::pushUndoStep()
{
    undoStack.push_back(captureSnapshot());
    redoStack.clear();
    if (undoStack.size() > maxUndoSteps)
        undoStack.erase(undoStack.begin());
}

bool ZubAudioProcessor::undo()
{
    return stepHistory(undoStack, redoStack);
}

bool ZubAudioProcessor::redo()
{
    return stepHistory(redoStack, undoStack);
}

// Undo and redo are the same move with the stacks exchanged. With A and B on the undo stack and C
// current, an undo puts C on the redo stack, applies B and leaves A.
bool ZubAudioProcessor::stepHistory(std::vector<ParameterSnapshot>& from, std::vector<ParameterSnapshot>& to)
{
    if (from.empty())
        return false;

    to.push_back(captureSnapshot());
    // Copied, because `pop_back` destroys the element.
    const auto step = from.back();
    from.pop_back();
    applySnapshot(step);
    if (onStateRestored)
        onStateRestored();
    return true;
}

void ZubAudioProcessor::randomise()
{
    // One step for the whole draw, so a single undo takes back all four knobs. The kick, TUNE and
    // OUTPUT are not drawn.
    pushUndoStep();
    for (const auto& range : randomiseRanges())
    {
        const float r = juce::Random::getSystemRandom().nextFloat();
        // For TONE, a draw of 0.75 gives -0.55 + 0.75 * 1.1 = 0.275.
        setParameterValue(range.parameterId, range.lower + r * (range.upper - range.lower));
    }
}

// Takes a value in the parameter's own unit and converts it to the host's 0 to 1: a TUNE of 0
// semitones becomes 0.5. An unknown id is ignored.
void ZubAudioProcessor::setParameterValue(const juce::String& parameterId, float plainValue)
{
    if (auto* parameter = parameters.getParameter(parameterId))
        setAsGesture(*parameter, parameter->getNormalisableRange().convertTo0to1(plainValue));
}

void ZubAudioProcessor::setAsGesture(juce::RangedAudioParameter& parameter, float normalisedValue)
{
    // The begin and end calls let a host record the change as one complete touch of the control.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost(normalisedValue);
    parameter.endChangeGesture();
}

float ZubAudioProcessor::getParameterValue(const juce::String& parameterId, float fallback) const
{
    const auto* value = parameters.getRawParameterValue(parameterId);
    return value != nullptr ? value->load() : fallback;
}

// TUNE and OUTPUT keep their values. `getDefaultValue` is already normalised, so it needs no
// conversion.
void ZubAudioProcessor::resetShapingParameters()
{
    for (const auto* id :
         {ParameterIds::transient, ParameterIds::punch, ParameterIds::length, ParameterIds::tone})
    {
        if (auto* parameter = parameters.getParameter(id))
            setAsGesture(*parameter, parameter->getDefaultValue());
    }
}

juce::StringArray ZubAudioProcessor::importKicks(const juce::StringArray& droppedPaths,
                                                 const juce::String& subfolder)
{
    return KickImporter(getUserKicksFolder(), getDragFolder())
        .import(droppedPaths, resolveUserKickFolder(subfolder));
}

// Returns the kick's new path, or an empty string when nothing was moved, which includes a kick
// that already lies in the chosen folder.
juce::String ZubAudioProcessor::moveUserKickToFolder(const juce::File& kick, const juce::String& subfolder)
{
    if (!isUserKickFile(kick))
        return {};

    const auto folder = resolveUserKickFolder(subfolder);
    if (PathBytes::same(folder, PathBytes::parent(kick)) || !MissingFolders::create(folder).wasOk())
        return {};

    const auto target = KickImporter::freeTargetFor(folder, kick);
    if (!PathBytes::same(PathBytes::parent(target), folder) || !CheckedCopy::move(kick, target))
        return {};
    return target.getFullPathName();
}

bool ZubAudioProcessor::removeUserKick(const juce::File& kick)
{
    if (!isUserKickFile(kick))
        return false;

    // The framework's trash on Linux refuses without a trash folder and writes no ".trashinfo".
    for (const auto& trash : FreedesktopTrash::trashesFor(kick))
        if (trash.moveToTrash(kick))
            return true;
    // If no trash takes the kick it is deleted for good, so a true result does not mean that it
    // can be brought back.
    return kick.deleteFile();
}

// The entry point through which JUCE's plugin wrappers create the processor; the wrapper owns the
// result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZubAudioProcessor();
}

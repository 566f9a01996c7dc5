#include "ZubAudioProcessor.h"

#include "ApproximatelyEqual.h"
#include "KeyDetector.h"
#include "KickLibrary.h"
#include "ParameterIds.h"
#include "SoftClip.h"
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

std::unique_ptr<juce::AudioParameterFloat> makeParameter(const char* id, const char* name, float start, float end,
                                                          float interval, float skew, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat>(
        juce::ParameterID{id, 0}, name, juce::NormalisableRange<float>(start, end, interval, skew), defaultValue);
}
} // namespace

ZubAudioProcessor::ZubAudioProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, nullptr, "PARAMETERS", createParameterLayout())
{
    raw.transient = parameters.getRawParameterValue(ParameterIds::transient);
    raw.punch = parameters.getRawParameterValue(ParameterIds::punch);
    raw.length = parameters.getRawParameterValue(ParameterIds::length);
    raw.tone = parameters.getRawParameterValue(ParameterIds::tone);
    raw.tune = parameters.getRawParameterValue(ParameterIds::tune);
    raw.outputGain = parameters.getRawParameterValue(ParameterIds::outputGain);

    formatManager.registerBasicFormats();

    keyCache.setCacheFile(getUserDataFolder().getChildFile("keycache.xml"));

    const auto factoryKicks = listFactoryKicks();
    if (!factoryKicks.isEmpty())
        loadSample(factoryKicks.getFirst());
}

ZubAudioProcessor::~ZubAudioProcessor()
{
    masterReference.clear();
}

juce::AudioProcessorValueTreeState::ParameterLayout ZubAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add(makeParameter(ParameterIds::transient, "Transient", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f));
    layout.add(makeParameter(ParameterIds::punch, "Punch", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f));
    layout.add(makeParameter(ParameterIds::length, "Length", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f));
    layout.add(makeParameter(ParameterIds::tone, "Tone", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f));
    layout.add(makeParameter(ParameterIds::tune, "Tune", -12.0f, 12.0f, 0.01f, 1.0f, 0.0f));
    layout.add(makeParameter(ParameterIds::outputGain, "Output", -60.0f, 12.0f, 0.1f, outputSkew, 0.0f));
    return layout;
}

const juce::String ZubAudioProcessor::getName() const
{
    return "ZUB";
}

void ZubAudioProcessor::prepareToPlay(double newSampleRate, int)
{
    voice.prepare(newSampleRate);
    voice.sample = &sample;
    transientShaper.prepare(newSampleRate);
    punch.prepare(newSampleRate);
    tone.prepare(newSampleRate);
    sampleRate = newSampleRate > 0.0 ? newSampleRate : fallbackRate;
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

void ZubAudioProcessor::getStateInformation(juce::MemoryBlock&) {}

void ZubAudioProcessor::setStateInformation(const void*, int) {}

bool ZubAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void ZubAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    buffer.clear();
    keyboardState.processNextMidiBuffer(midiMessages, 0, n, true);

    const float target = compareEnabled.load() ? 0.0f : 1.0f;
    const auto step = static_cast<float>(n / std::max(sampleRate * compareFadeSeconds, 1.0));
    wet = target > wet ? std::min(wet + step, target) : std::max(wet - step, target);

    const float length = raw.length->load();
    voice.setLength((1.0f - wet) * (1.0f - length) + length);
    voice.pitchRatio = std::pow(2.0, raw.tune->load() / 12.0);

    if (sampleLock.tryEnter())
    {
        int rendered = 0;
        for (const auto event : midiMessages)
        {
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
            const float t0 = static_cast<float>(offset) / static_cast<float>(n);
            const float t1 = static_cast<float>(offset + len) / static_cast<float>(n);
            juce::AudioBuffer<float> slice(buffer.getArrayOfWritePointers(), channels, offset, len);
            applyEffectChain(slice, transientShaper, punch, tone, lastOutputGain + (gain - lastOutputGain) * t0,
                             lastOutputGain + (gain - lastOutputGain) * t1, prevWet + (wet - prevWet) * t1);
        }
    }

    prevWet = wet;
    lastOutputGain = gain;
    if (n > 0)
        publishMeters(buffer);
}

void ZubAudioProcessor::handleMidi(const juce::MidiMessageMetadata& event)
{
    // Raw bytes, so a long message is never copied to the heap on the audio thread.
    if (event.numBytes < 3)
        return;

    const auto status = event.data[0] & 0xf0;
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
    if (db <= silenceFloorDb || !(db > decibelFloor))
        return 0.0f;
    return std::pow(10.0f, db * 0.05f);
}

void ZubAudioProcessor::publishMeters(const juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    const auto decay = static_cast<float>(std::pow(0.5, (n / std::max(sampleRate, 1.0)) / meterHalfLifeSeconds));
    const int channels = buffer.getNumChannels();
    const float peakLeft = channels > 0 ? buffer.getMagnitude(0, 0, n) : 0.0f;
    const float peakRight = channels > 1 ? buffer.getMagnitude(1, 0, n) : peakLeft;
    meterLevelLeft.store(std::max(meterLevelLeft.load() * decay, peakLeft));
    meterLevelRight.store(std::max(meterLevelRight.load() * decay, peakRight));
}

void ZubAudioProcessor::applyEffectChain(juce::AudioBuffer<float>& buffer, TransientShaper& transient,
                                         PunchProcessor& punchUnit, ToneTilt& toneUnit, float gainStart,
                                         float gainEnd, float wetAmount) const
{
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

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        float* data = buffer.getWritePointer(c);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            data[i] = softClip(data[i]);
    }
}

void ZubAudioProcessor::triggerFromUi(float velocity)
{
    voice.trigger(velocity);
    lastTriggerTime.store(juce::Time::getMillisecondCounter());
}

bool ZubAudioProcessor::loadSample(const juce::File& file)
{
    KickSample loaded;
    if (!loaded.loadFromFile(file, formatManager))
        return false;
    const auto key = KeyDetector::detect(loaded.buffer, loaded.sampleRate);

    {
        // Only the exchange happens under the lock; the old kick is freed after it.
        const juce::SpinLock::ScopedLockType lock(sampleLock);
        std::swap(sample.buffer, loaded.buffer);
        sample.sampleRate = loaded.sampleRate;
        std::swap(sample.name, loaded.name);
        voice.fadeState = KickVoice::none;
        voice.fadeLevel = 1.0f;
        voice.playing = false;
    }

    currentSamplePath = file.getFullPathName();
    const juce::SpinLock::ScopedLockType lock(keyLock);
    currentKey = key;
    return true;
}

KeyResult ZubAudioProcessor::getCurrentKey() const
{
    const juce::SpinLock::ScopedLockType lock(keyLock);
    return currentKey;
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
    return file.isAChildOf(getUserKicksFolder());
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
    return KickLibrary::compareNatural(a.getFileName(), b.getFileName());
}

std::function<bool(const juce::File&, const juce::File&)>
ZubAudioProcessor::compareRelativePathsNatural(const juce::File& root)
{
    return [root](const juce::File& a, const juce::File& b)
    { return KickLibrary::compareNatural(getRelativeKickPath(a, root), getRelativeKickPath(b, root)); };
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZubAudioProcessor();
}

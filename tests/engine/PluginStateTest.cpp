/*
 * Saves a processor's state to a blob, restores it into another instance and checks what comes
 * through: parameters, kick, interface settings, undo history and the restore notification. Blobs
 * come from a saved processor, from its XML after an edit, or from raw text under a hand-made
 * header, so current, old and broken states are all covered. Restores run on the test's own thread
 * or on a separate one; either way the message queue has to be pumped before a posted notification
 * can be counted.
 */
#include "engine/LengthEnvelope.h"
#include "engine/ParameterIds.h"
#include "support/ForeignNames.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>
#include <thread>

namespace
{
constexpr double rate = 44100.0;

juce::File home()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

// The result is null when the framework finds no XML behind its header, so callers that
// dereference it at once must pass a good blob.
std::unique_ptr<juce::XmlElement> xmlOf(const juce::MemoryBlock& blob)
{
    return juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize()));
}

juce::MemoryBlock blobOf(const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(xml, blob);
    return blob;
}

// A blob with the given text under a header that claims the given length.
juce::MemoryBlock rawBlob(const std::string& text, juce::int32 claimedLength, juce::uint32 magic = 0x21324356)
{
    // The layout is magic, length, text and one zero byte, with both integers little-endian. The
    // closing zero is not part of the length: a text of 10 bytes makes a blob of 19 that claims
    // 10.
    juce::MemoryOutputStream out;
    out.writeInt(static_cast<int>(magic));
    out.writeInt(claimedLength);
    out.write(text.data(), text.size());
    out.writeByte(0);
    return out.getMemoryBlock();
}

// The header tells the truth here, which leaves the text alone to decide how the blob is read.
juce::MemoryBlock rawBlob(const std::string& text)
{
    return rawBlob(text, static_cast<juce::int32>(text.size()));
}

// Reads the value in the parameter's own units, such as semitones, not the normalised 0 to 1 that
// hosts use. The id must be a registered one, since the pointer is dereferenced unchecked.
float raw(const ZubAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue(id)->load();
}

// A processor with a kick, moved parameters, non-default settings, an undo step and a
// counter of restore notifications, so that any change a restore makes shows.
struct Restorable
{
    Restorable()
    {
        // EXPECT is used because the ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(processor.loadSample(kick));
        processor.setParameterValue(ParameterIds::tone, 0.5f);
        processor.setParameterValue(ParameterIds::tune, -3.0f);
        processor.uiScale = 0.75f;
        processor.uiDarkMode = true;
        processor.pushUndoStep();
        // The lambda holds this, so the object has to stay where it was built.
        processor.onStateRestored = [this] { ++notifications; };
    }

    void expectUnchanged()
    {
        // Pumping comes first so that a notification posted by a restore has arrived by the time
        // it is counted; without the wait, a count of zero would prove nothing.
        TestKicks::pumpMessages(50);
        EXPECT_EQ(processor.getCurrentSamplePath(), kick.getFullPathName());
        EXPECT_EQ(processor.getSample()->name, kick.getFileName());
        EXPECT_FLOAT_EQ(raw(processor, ParameterIds::tone), 0.5f);
        EXPECT_FLOAT_EQ(raw(processor, ParameterIds::tune), -3.0f);
        EXPECT_FLOAT_EQ(processor.uiScale, 0.75f);
        EXPECT_TRUE(processor.uiDarkMode);
        // This is the step pushed by the constructor, which a successful restore would have
        // cleared.
        EXPECT_EQ(processor.undoStack.size(), 1u);
        EXPECT_EQ(notifications, 0);
    }

    juce::File kick = TestKicks::writeKickInHome("Loaded.wav");
    ZubAudioProcessor processor;
    int notifications = 0;
};

// The state of an instance with kick B, TONE 0.4 and the given extra root attributes.
juce::MemoryBlock stateWithSamplePath(const juce::String& samplePath)
{
    ZubAudioProcessor source;
    source.setParameterValue(ParameterIds::tone, 0.4f);
    auto xml = xmlOf(TestKicks::saveState(source));
    // The source never loads a kick, so the path under test comes from here alone. Its TONE of 0.4
    // differs from the 0.5 of Restorable, which shows whether the rest of the state was taken
    // over.
    xml->setAttribute("samplePath", samplePath);
    return blobOf(*xml);
}
} // namespace

TEST(PluginState, RoundTripsBetweenTwoInstancesByteForByte)
{
    const auto kick = TestKicks::writeKickInHome("Deep Kick 3.wav");
    ZubAudioProcessor source;
    ASSERT_TRUE(source.loadSample(kick));
    // TRANSIENT, PUNCH, LENGTH, TONE and TUNE all move off their defaults, so that one the restore
    // skipped would show in the fresh target.
    source.setParameterValue(ParameterIds::transient, 0.25f);
    source.setParameterValue(ParameterIds::punch, 0.5f);
    source.setParameterValue(ParameterIds::length, 0.6f);
    source.setParameterValue(ParameterIds::tone, -0.3f);
    source.setParameterValue(ParameterIds::tune, 3.5f);
    source.setParameterValue(ParameterIds::outputGain, -6.0f);
    source.uiScale = 0.75f;
    source.uiDarkMode = true;
    source.showTooltips = false;
    const auto saved = TestKicks::saveState(source);

    ZubAudioProcessor target;
    // Gives the target a step to lose: a restore empties the history, and undo then reports that
    // there is nothing to go back to.
    target.pushUndoStep();
    TestKicks::restoreState(target, saved);

    for (const auto* id : {ParameterIds::transient, ParameterIds::punch, ParameterIds::length,
                           ParameterIds::tone, ParameterIds::tune, ParameterIds::outputGain})
        EXPECT_FLOAT_EQ(raw(target, id), raw(source, id)) << id;
    EXPECT_EQ(target.getCurrentSamplePath(), kick.getFullPathName());
    EXPECT_EQ(target.getSample()->buffer.getNumSamples(), source.getSample()->buffer.getNumSamples());
    EXPECT_FLOAT_EQ(target.uiScale, 0.75f);
    EXPECT_TRUE(target.uiDarkMode);
    EXPECT_FALSE(target.showTooltips);
    EXPECT_TRUE(target.undoStack.empty());
    EXPECT_FALSE(target.undo());

    // Hosts compare blobs: saving what was restored, once or twice, gives the same bytes.
    EXPECT_EQ(TestKicks::saveState(target), saved);
    TestKicks::restoreState(target, saved);
    TestKicks::restoreState(target, saved);
    EXPECT_EQ(TestKicks::saveState(target), saved);
}

TEST(PluginState, AKickPathAsLongAsPathsGoRoundTripsInAnyScript)
{
    // Folders named by each piece, every character of which the writer escapes.
    const juce::String pieces[] = {juce::String::fromUTF8("Ж"), juce::String::fromUTF8("鼓"),
                                   ForeignNames::notUtf8(7), "&<\">"};
    for (const auto& piece : pieces)
    {
        SCOPED_TRACE(piece);
        const auto kick = ForeignNames::fileWithPathOfBytes(home().getChildFile("long"), piece,
                                                            ForeignNames::longestPathBytes);
        // The length counts bytes, not characters: the first piece takes two bytes a letter and
        // the second three, so paths of equal size hold different numbers of letters.
        ASSERT_EQ(kick.getFullPathName().getNumBytesAsUTF8(), ForeignNames::longestPathBytes);
        TestKicks::writeKick(kick, 0.3);
        ZubAudioProcessor source;
        ASSERT_TRUE(source.loadSample(kick));

        ZubAudioProcessor target;
        // Escaping makes the saved text longer than the path. The four characters of the last
        // piece become 5, 4, 6 and 4, so 4 bytes grow to 19, and a limit on the size of a blob has
        // to leave room for that.
        TestKicks::restoreState(target, TestKicks::saveState(source));
        EXPECT_EQ(target.getCurrentSamplePath(), kick.getFullPathName());
        EXPECT_EQ(target.getSample()->buffer.getNumSamples(), source.getSample()->buffer.getNumSamples());
    }
}

// A Latin-1 name, which the framework's writer would store as "caf&#9;.wav", a tab in place of
// its stray byte: a file of that name, if there is one, is another kick.
TEST(PluginState, AKickWhoseNameIsNotUtf8IsRestoredByteForByteOnAHostThread)
{
    constexpr int block = 512;
    juce::MidiBuffer note;
    note.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(127)), 0);

    const auto latin1 =
        TestKicks::writeKick(home().getChildFile(ForeignNames::ofBytes("kicks/caf\xe9.wav")), 0.3, 70.0);
    // This file bears the very name that "samplePath" will hold, so a restore that went by that
    // attribute would find a real kick, only the wrong one.
    TestKicks::writeKick(home().getChildFile("kicks/caf\t.wav"), 0.3, 45.0);
    ZubAudioProcessor source;
    ASSERT_TRUE(source.loadSample(latin1));
    const auto blob = TestKicks::saveState(source);
    source.prepareToPlay(rate, block);
    const auto expected = TestKicks::renderBlock(source, block, note);

    // Older builds read "samplePath" as ever; the exact bytes ride beside it.
    const auto xml = xmlOf(blob);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(ForeignNames::bytesOf(xml->getStringAttribute("samplePath")),
              ForeignNames::bytesOf(home().getFullPathName()) + "/kicks/caf\t.wav");
    // The home path is compared without escapes, so this check needs a home folder whose name
    // consists of characters that encode leaves alone.
    EXPECT_EQ(xml->getStringAttribute("samplePathBytes"), home().getFullPathName() + "/kicks/caf%E9.wav");

    Restorable r;
    r.processor.prepareToPlay(rate, block);
    juce::AudioBuffer<float> firstBlock;
    std::thread host(
        [&]
        {
            TestKicks::restoreState(r.processor, blob);
            firstBlock = TestKicks::renderBlock(r.processor, block, note);
        });
    // The join must come before the checks, as the other thread writes firstBlock and changes the
    // processor until it ends.
    host.join();

    EXPECT_EQ(ForeignNames::bytesOf(r.processor.getCurrentSamplePath()),
              ForeignNames::bytesOf(latin1.getFullPathName()));
    EXPECT_EQ(ForeignNames::bytesOf(r.processor.getSample()->name), "caf\xe9.wav");
    // Samples are compared for exact equality, and the first mismatch ends the test instead of
    // reporting up to 1024 of them.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < block; ++i)
            ASSERT_EQ(firstBlock.getSample(c, i), expected.getSample(c, i))
                << "channel " << c << ", sample " << i;
    TestKicks::pumpMessages(100);
    // For the bytes to match, the tone, tune, scale and dark mode set by Restorable must all have
    // given way to the values of the source.
    EXPECT_EQ(TestKicks::saveState(r.processor), blob);

    // An undo step keeps the kick as exactly.
    r.processor.pushUndoStep();
    // Loading another kick moves the processor away from the one in the step, so undo has to find
    // the Latin-1 file again from what the step kept.
    ASSERT_TRUE(r.processor.loadSample(r.kick));
    ASSERT_TRUE(r.processor.undo());
    EXPECT_EQ(ForeignNames::bytesOf(r.processor.getCurrentSamplePath()),
              ForeignNames::bytesOf(latin1.getFullPathName()));
}

TEST(PluginState, BlobHasTheFrameworkHeaderAndTheEngineAttributesInOrder)
{
    const auto kick = TestKicks::writeKickInHome("Layout.wav");
    ZubAudioProcessor processor;
    ASSERT_TRUE(processor.loadSample(kick));
    processor.uiScale = 0.75f;
    processor.showTooltips = false;
    const auto blob = TestKicks::saveState(processor);
    const auto* bytes = static_cast<const juce::uint8*>(blob.getData());
    const auto size = static_cast<int>(blob.getSize());

    // In memory the magic 0x21324356, the default of rawBlob, reads 56 43 32 21, lowest byte
    // first.
    EXPECT_EQ(bytes[0], 0x56);
    EXPECT_EQ(bytes[1], 0x43);
    EXPECT_EQ(bytes[2], 0x32);
    EXPECT_EQ(bytes[3], 0x21);
    // Eight header bytes and the closing zero make the nine that the length leaves out: a blob of
    // 509 bytes claims 500.
    EXPECT_EQ(static_cast<int>(juce::ByteOrder::littleEndianInt(bytes + 4)), size - 9);
    EXPECT_EQ(bytes[size - 1], 0);

    const auto text = juce::String::fromUTF8(reinterpret_cast<const char*>(bytes + 8), size - 9);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS "));
    EXPECT_FALSE(text.containsAnyOf("\r\n"));

    const auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    // The order matters because hosts compare blobs byte by byte. A name that is plain text gets
    // no "samplePathBytes", so five attributes are all there may be.
    const juce::StringArray expectedNames{"samplePath", "uiScale", "uiDarkMode", "showTooltips",
                                          "lengthCurve"};
    const juce::StringArray expectedValues{kick.getFullPathName(), "0.75", "0", "0", "3"};
    ASSERT_EQ(xml->getNumAttributes(), expectedNames.size());
    for (int i = 0; i < expectedNames.size(); ++i)
    {
        EXPECT_EQ(xml->getAttributeName(i), expectedNames[i]);
        EXPECT_EQ(xml->getAttributeValue(i), expectedValues[i]);
    }

    ASSERT_EQ(xml->getNumChildElements(), 6);
    for (auto* param : xml->getChildIterator())
    {
        EXPECT_EQ(param->getTagName(), "PARAM");
        EXPECT_TRUE(param->hasAttribute("id"));
        EXPECT_TRUE(param->hasAttribute("value"));
    }

    // Without a kick there is no "samplePath"; a full scale is written "1.0".
    ZubAudioProcessor empty;
    const auto bare = xmlOf(TestKicks::saveState(empty));
    EXPECT_FALSE(bare->hasAttribute("samplePath"));
    EXPECT_EQ(bare->getStringAttribute("uiScale"), "1.0");
    EXPECT_EQ(bare->getStringAttribute("showTooltips"), "1");
}

TEST(PluginState, MigratesLengthValuesOfOlderMappings)
{
    struct Case
    {
        const char* lengthCurve; // nullptr: attribute absent
        const char* value;       // nullptr: attribute absent
        // The knob position in the present mapping, curve 3.
        float expected;
    };
    // The migration keeps the length that is heard, not the number on the knob, so most rows give
    // a length factor put through the present mapping. With no curve or curve 0, a knob at 0.5
    // means factor 1 and becomes about 0.4847; under curve 2 factor 1 sits at 0.9, and 0.45 stands
    // for 2 to the power of -2.5, about 0.177. Curves 3 and 7 pass through unchanged, and a knob
    // at 1, or as close as 0.9996, ends at 1.
    const Case cases[] = {
        {nullptr, "0.5", lengthFactorToKnob(1.0)},
        {"1", "0.2", lengthFactorToKnob(0.25)},
        {"0", "0.5", lengthFactorToKnob(1.0)},
        {nullptr, "-0.5", lengthFactorToKnob(0.0)},
        {"2", "0.9", lengthFactorToKnob(1.0)},
        {"2", "0.45", lengthFactorToKnob(std::exp2(-2.5))},
        {"2", "0.95", lengthFactorToKnob(2.0)},
        {nullptr, "1", 1.0f},
        {"2", "1", 1.0f},
        {"3", "1", 1.0f},
        {nullptr, "0.9996", 1.0f},
        {"3", "0.5", 0.5f},
        {"7", "0.3", 0.3f},
        {nullptr, nullptr, 1.0f},
    };

    for (const auto& c : cases)
    {
        juce::XmlElement state("PARAMETERS");
        if (c.lengthCurve != nullptr)
            state.setAttribute("lengthCurve", c.lengthCurve);
        // TONE stands first and holds a value that would change if it were migrated, which shows
        // that LENGTH is picked by its id and not by its place.
        auto* other = state.createNewChildElement("PARAM");
        other->setAttribute("id", ParameterIds::tone);
        other->setAttribute("value", "0.5");
        auto* length = state.createNewChildElement("PARAM");
        length->setAttribute("id", ParameterIds::length);
        if (c.value != nullptr)
            length->setAttribute("value", c.value);

        ZubAudioProcessor::migrateLengthCurve(state);
        // The fallback of 1.0 stands in when there is no value, so the last row passes without the
        // migration having to add the attribute.
        EXPECT_NEAR(length->getDoubleAttribute("value", 1.0), c.expected, 1e-6)
            << (c.lengthCurve != nullptr ? c.lengthCurve : "absent") << " " << (c.value ? c.value : "absent");
        EXPECT_EQ(other->getStringAttribute("value"), "0.5");
        // The marker stays as it was found, so a second call on the same element would convert an
        // old length again. It must run once for each state read.
        EXPECT_EQ(state.getStringAttribute("lengthCurve"), c.lengthCurve != nullptr ? c.lengthCurve : "");
    }
}

TEST(PluginState, RestoresTheMigratedLengthAndKeepsOnlyTheFirstOfRepeatedIds)
{
    // An old state (no "lengthCurve") whose LENGTH appears twice.
    const auto blob =
        rawBlob("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>"
                "<PARAM id=\"lengthAmount\" value=\"0.5\"/><PARAM id=\"toneAmount\" value=\"0.25\"/>"
                "<PARAM id=\"lengthAmount\" value=\"0.1\"/><PARAM id=\"toneAmount\" value=\"-1\"/>"
                "</PARAMETERS>");
    ZubAudioProcessor processor;
    TestKicks::restoreState(processor, blob);
    EXPECT_NEAR(raw(processor, ParameterIds::length), lengthFactorToKnob(1.0), 1e-6);
    // The check above goes through the same mapping as the code it tests; the plain number also
    // catches a change in the mapping itself.
    EXPECT_NEAR(raw(processor, ParameterIds::length), 0.4847, 1e-4);
    EXPECT_FLOAT_EQ(raw(processor, ParameterIds::tone), 0.25f);

    const auto saved = xmlOf(TestKicks::saveState(processor));
    int lengths = 0;
    // The repeats must not return on saving: LENGTH is written once, and all six parameters are
    // present although the blob named just two.
    for (auto* param : saved->getChildIterator())
        lengths += param->getStringAttribute("id") == ParameterIds::length ? 1 : 0;
    EXPECT_EQ(lengths, 1);
    EXPECT_EQ(saved->getNumChildElements(), 6);
}

TEST(PluginState, IgnoresBlobsThatAreNotStates)
{
    // The tags are opened 100000 deep and never closed, where a parser that recurses without a
    // limit could run out of stack.
    std::string deep = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    // Each of the 50000 attributes has a name of its own, so none of them can be dismissed as a
    // repeat.
    std::string flood = "<PARAMETERS";
    for (int i = 0; i < 50000; ++i)
        flood += " a" + std::to_string(i) + "=\"\"";
    flood += "/>";
    // The path alone is 2097152 bytes, two mebibytes.
    const std::string huge = "<PARAMETERS samplePath=\"" + std::string(2 << 20, 'x') + "\"/>";
    // This text restores well under a truthful header, so where it is refused below, the header or
    // the cut is the reason. Its TONE of -0.2 would show against the 0.5 of Restorable.
    const std::string valid = "<PARAMETERS><PARAM id=\"toneAmount\" value=\"-0.2\"/></PARAMETERS>";

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };
    // A claimed length of 20 ends the valid text inside its first PARAM tag, just after the "i" of
    // "id". The last two cases fail on their bytes: one stops at a lead byte with nothing after
    // it, the other follows a lead byte with a bracket.
    const Case cases[] = {
        {"empty", {}},
        {"header only", rawBlob("", 0)},
        {"eight bytes", juce::MemoryBlock(rawBlob(valid).getData(), 8)},
        {"other magic", rawBlob(valid, static_cast<juce::int32>(valid.size()), 0x12345678)},
        {"zero length", rawBlob(valid, 0)},
        {"negative length", rawBlob(valid, -5)},
        {"not XML", rawBlob("this is no XML at all")},
        {"cut XML", rawBlob("<PARAMETERS><PARAM id=\"toneAmount\" val")},
        {"length cuts the text", rawBlob(valid, 20)},
        {"deeply nested", rawBlob(deep)},
        {"attribute flood", rawBlob(flood)},
        {"over a mebibyte", rawBlob(huge)},
        {"text that stops inside a character", rawBlob("<PARAMETERS samplePath=\"\xf8")},
        {"bytes that are no UTF-8", rawBlob("<PARAMETERS samplePath=\"\xc3(\"/>")},
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh instance, so that a change made by one blob cannot hide in or
        // spill over into the next.
        Restorable r;
        r.processor.setStateInformation(c.blob.getData(), static_cast<int>(c.blob.getSize()));
        SCOPED_TRACE(c.what);
        r.expectUnchanged();
    }

    // A length field beyond the data is cut at the end of the data and still read.
    Restorable r;
    const auto longer = rawBlob(valid, 100000);
    r.processor.setStateInformation(longer.getData(), static_cast<int>(longer.getSize()));
    EXPECT_FLOAT_EQ(raw(r.processor, ParameterIds::tone), -0.2f);
}

TEST(PluginState, LoadsOnlyAnAbsolutePathToARegularKickFile)
{
    const auto other = TestKicks::writeKickInHome("Other.wav", 60.0);
    const auto folder = home().getChildFile("kicks");
    // With the home folder as working directory, a lenient reader could resolve the "Relative.wav"
    // entry below.
    ASSERT_TRUE(home().setAsCurrentWorkingDirectory());
    const auto relative = TestKicks::writeKickInHome("../Relative.wav");
    const auto fifo = folder.getChildFile("Pipe.wav");
    // Opening a pipe for reading waits until someone writes to it, so the restore must see that
    // this is no regular file before it opens it, or the host would hang here.
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto notAudio = folder.getChildFile("Text.wav");
    ASSERT_TRUE(notAudio.replaceWithText("no audio here"));

    const juce::String hostile[] = {
        folder.getChildFile("Missing.wav").getFullPathName(),
        folder.getFullPathName(),
        "Relative.wav",
        "~/Relative.wav",
        fifo.getFullPathName(),
        notAudio.getFullPathName(),
        "C:\\Users\\me\\Kicks\\Other.wav",
    };

    for (const auto& path : hostile)
    {
        SCOPED_TRACE(path);
        Restorable r;
        TestKicks::restoreState(r.processor, stateWithSamplePath(path));
        TestKicks::pumpMessages(20);
        // A refused path costs only the kick: the parameters of the same blob are still applied.
        EXPECT_FLOAT_EQ(raw(r.processor, ParameterIds::tone), 0.4f);
        EXPECT_EQ(r.processor.getCurrentSamplePath(), r.kick.getFullPathName());
        EXPECT_EQ(r.processor.getSample()->name, r.kick.getFileName());
        // The next save writes the kick that is really loaded, so the refused path does not live
        // on in the project.
        EXPECT_EQ(xmlOf(TestKicks::saveState(r.processor))->getStringAttribute("samplePath"),
                  r.kick.getFullPathName());
    }

    Restorable r;
    // The same kind of state with an acceptable path does load, so the refusals above are due to
    // the paths.
    TestKicks::restoreState(r.processor, stateWithSamplePath(other.getFullPathName()));
    EXPECT_EQ(r.processor.getCurrentSamplePath(), other.getFullPathName());
    EXPECT_EQ(r.processor.getSample()->name, "Other.wav");
    // The kick is still there, so the relative entries were not refused for want of a file.
    EXPECT_TRUE(relative.existsAsFile());
}

TEST(PluginState, NonFiniteValuesRestoreAsDefaults)
{
    // Curve 3 keeps the migration out of this blob. The text "1e999" is too large for a double and
    // reads as infinity, and the gain of -3 is the finite value that must come through beside the
    // others.
    const auto blob = rawBlob("<PARAMETERS lengthCurve=\"3\">"
                              "<PARAM id=\"transientAmount\" value=\"inf\"/>"
                              "<PARAM id=\"punchAmount\" value=\"-inf\"/>"
                              "<PARAM id=\"lengthAmount\" value=\"nan\"/>"
                              "<PARAM id=\"toneAmount\" value=\"1e999\"/>"
                              "<PARAM id=\"tuneSemitones\" value=\"nan\"/>"
                              "<PARAM id=\"outputGainDb\" value=\"-3\"/>"
                              "</PARAMETERS>");
    Restorable r;
    // LENGTH is moved off its default of 1 first; otherwise a restore that skipped the value would
    // pass as well.
    r.processor.setParameterValue(ParameterIds::length, 0.3f);
    TestKicks::restoreState(r.processor, blob);

    EXPECT_EQ(raw(r.processor, ParameterIds::transient), 0.0f);
    EXPECT_EQ(raw(r.processor, ParameterIds::punch), 0.0f);
    EXPECT_EQ(raw(r.processor, ParameterIds::length), 1.0f);
    EXPECT_EQ(raw(r.processor, ParameterIds::tone), 0.0f);
    EXPECT_EQ(raw(r.processor, ParameterIds::tune), 0.0f);
    EXPECT_FLOAT_EQ(raw(r.processor, ParameterIds::outputGain), -3.0f);

    // An old state with a "nan" LENGTH is not migrated into a number either.
    r.processor.setParameterValue(ParameterIds::length, 0.3f);
    TestKicks::restoreState(r.processor,
                            rawBlob("<PARAMETERS><PARAM id=\"lengthAmount\" value=\"nan\"/></PARAMETERS>"));
    EXPECT_EQ(raw(r.processor, ParameterIds::length), 1.0f);

    r.processor.prepareToPlay(rate, 512);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 36, 1.0f), 0);
    const auto out = TestKicks::renderBlock(r.processor, 512, midi);
    // The block must be audible, or the check for finite samples could be passed by silence.
    EXPECT_GT(out.getMagnitude(0, 0, 512), 0.01f);
    for (int i = 0; i < 512; ++i)
        ASSERT_TRUE(std::isfinite(out.getSample(0, i)));
}

TEST(PluginState, RestoresOnlyTheSettingsTheBlobCarries)
{
    ZubAudioProcessor source;
    // The edits cover three cases: an absent attribute leaves the instance's setting alone, a
    // scale that is not on offer becomes 1, and an empty text counts as false.
    auto xml = xmlOf(TestKicks::saveState(source));
    xml->removeAttribute("uiDarkMode");
    xml->setAttribute("uiScale", "0.8");
    xml->setAttribute("showTooltips", "");

    Restorable r;
    // Set to true so that the false read from the empty attribute shows as a change.
    r.processor.showTooltips = true;
    TestKicks::restoreState(r.processor, blobOf(*xml));
    EXPECT_TRUE(r.processor.uiDarkMode);
    EXPECT_FLOAT_EQ(r.processor.uiScale, 1.0f);
    EXPECT_FALSE(r.processor.showTooltips);
    // A restore changes the settings of this instance only and leaves the per-user file unwritten.
    // Restorable sets the fields directly for the same reason, as the setters would create the
    // file.
    EXPECT_FALSE(ZubAudioProcessor::getUiSettingsFile().exists());

    // A state saved without a kick keeps the restoring instance's kick.
    EXPECT_EQ(r.processor.getCurrentSamplePath(), r.kick.getFullPathName());
}

TEST(PluginState, TellsTheWindowThroughAPostThatAGoneProcessorIgnores)
{
    ZubAudioProcessor source;
    const auto blob = TestKicks::saveState(source);

    Restorable r;
    TestKicks::restoreState(r.processor, blob);
    // Nothing has arrived yet although the restore ran on this very thread: the callback is
    // posted, not called from inside the restore.
    EXPECT_EQ(r.notifications, 0);
    TestKicks::pumpMessages(50);
    EXPECT_EQ(r.notifications, 1);

    int lateNotifications = 0;
    auto doomed = std::make_unique<ZubAudioProcessor>();
    doomed->onStateRestored = [&lateNotifications] { ++lateNotifications; };
    TestKicks::restoreState(*doomed, blob);
    // The processor goes while its message is still queued. The counter is declared before it and
    // outlives it, so a late call would be counted.
    doomed.reset();
    TestKicks::pumpMessages(50);
    EXPECT_EQ(lateNotifications, 0);
}

// A host may restore on a thread of its own and render straight away: the saved kick plays from
// the first block, while the window hears of the restore on the message thread.
TEST(PluginState, ARestoreFromAHostThreadPlaysTheSavedKickFromTheFirstBlock)
{
    constexpr int block = 512;
    juce::MidiBuffer note;
    note.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(127)), 0);

    const auto next = TestKicks::writeKickInHome("Next.wav", 70.0);
    ZubAudioProcessor source;
    ASSERT_TRUE(source.loadSample(next));
    source.setParameterValue(ParameterIds::punch, 0.7f);
    source.uiDarkMode = true;
    const auto blob = TestKicks::saveState(source);
    source.prepareToPlay(rate, block);
    const auto expected = TestKicks::renderBlock(source, block, note);
    // Makes sure that there is sound to compare, since two silent blocks would match as well.
    ASSERT_GT(expected.getMagnitude(0, block), 0.1f);

    Restorable r;
    r.processor.prepareToPlay(rate, block);
    // Turned off so that the dark mode carried by the blob shows as a change.
    r.processor.uiDarkMode = false;
    juce::AudioBuffer<float> firstBlock;
    juce::MemoryBlock savedRightAfter;
    std::thread host(
        [&]
        {
            TestKicks::restoreState(r.processor, blob);
            firstBlock = TestKicks::renderBlock(r.processor, block, note);
            // Saving on the same thread, before any message has been handled, must already give
            // the restored state back byte for byte. Kick, parameters and settings therefore
            // cannot wait for the message thread.
            r.processor.getStateInformation(savedRightAfter);
        });
    host.join();

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < block; ++i)
            ASSERT_EQ(firstBlock.getSample(c, i), expected.getSample(c, i))
                << "channel " << c << ", sample " << i;
    EXPECT_EQ(r.processor.getSample()->name, "Next.wav");
    EXPECT_EQ(r.processor.getCurrentSamplePath(), next.getFullPathName());
    EXPECT_TRUE(r.processor.uiDarkMode);
    EXPECT_FLOAT_EQ(raw(r.processor, ParameterIds::punch), 0.7f);
    EXPECT_EQ(savedRightAfter, blob);

    // The undo history and the window belong to the message thread.
    EXPECT_EQ(r.notifications, 0);
    // Until the queue is pumped the callback has not run; afterwards the step pushed by Restorable
    // is gone and exactly one notification has come in.
    TestKicks::pumpMessages(100);
    EXPECT_TRUE(r.processor.undoStack.empty());
    EXPECT_EQ(r.notifications, 1);
    EXPECT_EQ(TestKicks::saveState(r.processor), blob);
}

/*
 * Tests the path of a dragged kick from the offline render through the 24-bit WAV file to the
 * folder it is exported into. The render is checked for length, channels and equality with what
 * the processor plays live. The export is checked for its file names, the folder's permissions and
 * the clean-up of stale files that an export also performs. Tests share a fixture with a processor
 * and write real files under the user's home folder, whose modification times they set back to
 * make them stale.
 */
#include "engine/DragExport.h"
#include "engine/DragFolder.h"
#include "engine/KickDisplayName.h"
#include "engine/ParameterIds.h"
#include "support/ForeignNames.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr double rate = 44100.0;
constexpr int block = 512;
constexpr juce::int64 minuteMs = 60 * 1000;
constexpr juce::int64 dayMs = 24 * 60 * minuteMs;

juce::File home()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

// getChildFile takes a name that starts with "~" as a path of its own. The "./" in front keeps a
// name such as "~kick.wav" inside the kicks folder.
juce::File writeKick(const juce::String& name, const std::vector<float>& samples, double kickRate = rate)
{
    const auto file = home().getChildFile("kicks").getChildFile("./" + name);
    EXPECT_TRUE(TestKicks::writeWav(file, samples, kickRate));
    return file;
}

// The buffer gets its length from the left channel, so the right one must not be longer.
KickSample stereoSample(const std::vector<float>& left, const std::vector<float>& right)
{
    KickSample kick;
    kick.buffer.setSize(2, static_cast<int>(left.size()));
    kick.buffer.copyFrom(0, 0, left.data(), static_cast<int>(left.size()));
    kick.buffer.copyFrom(1, 0, right.data(), static_cast<int>(right.size()));
    kick.sampleRate = rate;
    return kick;
}

// The caller owns the reader. It is null when the file cannot be opened or none of the basic
// formats can read it.
std::unique_ptr<juce::AudioFormatReader> readWav(const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return std::unique_ptr<juce::AudioFormatReader>(formats.createReaderFor(file));
}

// Call this after the last write to the file, or after the last change inside the folder, since
// either sets the time back to now. A failed assertion ends this helper but not the test that
// called it.
void age(const juce::File& file, juce::int64 ms)
{
    ASSERT_TRUE(file.setLastModificationTime(juce::Time(juce::Time::currentTimeMillis() - ms)));
}

// Ages a link itself rather than what it points at.
void ageLink(const juce::File& link, juce::int64 ms)
{
    const auto seconds = static_cast<time_t>((juce::Time::currentTimeMillis() - ms) / 1000);
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, link.getFullPathName().toRawUTF8(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// lstat reports on a link itself rather than on its target. A file that cannot be examined gives
// 0, which matches none of the modes expected here.
mode_t modeOf(const juce::File& file)
{
    struct stat info;
    return ::lstat(file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

// The framework builds a new fixture for each test, so a kick or parameter set in one test does
// not carry over into the next through the processor.
class DragExportTest : public testing::Test
{
protected:
    void shape()
    {
        processor.setParameterValue(ParameterIds::transient, 0.6f);
        processor.setParameterValue(ParameterIds::punch, 0.5f);
        processor.setParameterValue(ParameterIds::length, 0.5f);
        processor.setParameterValue(ParameterIds::tone, 0.3f);
        // Two semitones. The test that compares the render with playback puts the same 2 into its
        // length formula, so the two have to change together.
        processor.setParameterValue(ParameterIds::tune, 2.0f);
        processor.setParameterValue(ParameterIds::outputGain, -3.0f);
    }

    ZubAudioProcessor processor;
};
} // namespace

TEST_F(DragExportTest, RendersThePitchedKickPlusTheTailThenTrimsSilence)
{
    // The length is the kick's length divided by the pitch ratio, rounded up, plus a tail of 4410
    // samples, a tenth of a second at this rate. One semitone up, 13230 / 1.0595 is about 12487.5,
    // which gives 12488.
    EXPECT_EQ(DragExport::renderLength(13230, 1.0, rate), 13230 + 4410);
    EXPECT_EQ(DragExport::renderLength(13230, 0.5, rate), 26460 + 4410);
    EXPECT_EQ(DragExport::renderLength(13230, std::pow(2.0, 1.0 / 12.0), rate), 12488 + 4410);

    // A kick that never falls silent ends exactly where the pitched kick ends.
    TestKicks::installKick(processor, TestKicks::makeSample(std::vector<float>(13230, 0.5f), rate));
    struct Case
    {
        float tune;
        int samples;
    };
    // Twelve semitones down halve the speed and double the length, 13230 to 26460; twelve up leave
    // 6615. The constant 0.5 has no silence of its own, so the trim can take nothing but the tail.
    for (const auto& c : {Case{0.0f, 13230}, Case{-12.0f, 26460}, Case{12.0f, 6615}})
    {
        processor.setParameterValue(ParameterIds::tune, c.tune);
        juce::AudioBuffer<float> out;
        double renderedRate = 0.0;
        ASSERT_TRUE(processor.renderProcessedKick(out, renderedRate));
        EXPECT_EQ(renderedRate, rate);
        EXPECT_NEAR(out.getNumSamples(), c.samples, 1) << c.tune;
        // The level is still that of the source, so neither the pitch change nor the untouched
        // controls scale it.
        EXPECT_NEAR(out.getMagnitude(0, 0, out.getNumSamples()), 0.5f, 1e-6);
    }
}

TEST_F(DragExportTest, KeepsTheMinimumLengthAndFoldsEqualChannels)
{
    // With a single sample that is not zero, trimming alone would leave next to nothing, so the
    // minimum length decides.
    std::vector<float> impulse(13230, 0.0f);
    impulse[0] = 0.8f;
    TestKicks::installKick(processor, TestKicks::makeSample(impulse, rate));
    juce::AudioBuffer<float> out;
    double renderedRate = 0.0;
    ASSERT_TRUE(processor.renderProcessedKick(out, renderedRate));
    // 44100 * 0.005 is 220.5, and the cast drops the half: 220 samples, or five milliseconds.
    EXPECT_EQ(out.getNumSamples(), static_cast<int>(rate * 0.005));
    EXPECT_EQ(out.getNumChannels(), 1);

    const auto body = KickSynth::render({}, rate);
    // The same shape at half the level, so the two channels differ in nothing but loudness. That
    // is enough to keep the file in stereo.
    auto other = body;
    for (auto& x : other)
        x *= 0.5f;
    struct Case
    {
        const char* what;
        KickSample kick;
        int channels;
    };
    const Case cases[] = {
        {"mono kick", TestKicks::makeSample(body, rate), 1},
        {"stereo kick with equal channels", stereoSample(body, body), 1},
        {"stereo kick with different channels", stereoSample(body, other), 2},
    };
    shape();
    for (const auto& c : cases)
    {
        TestKicks::installKick(processor, c.kick);
        ASSERT_TRUE(processor.renderProcessedKick(out, renderedRate));
        EXPECT_EQ(out.getNumChannels(), c.channels) << c.what;
        // A silent render would fold to mono as well, so the level is checked to show that the
        // channel count comes from real sound.
        EXPECT_GT(out.getMagnitude(0, out.getNumSamples()), 0.1f) << c.what;
    }

    // Near silence: OUTPUT at its floor gives a mono file of silence of the minimum length.
    processor.setParameterValue(ParameterIds::outputGain, -60.0f);
    // The kick still installed is the one with different channels. It comes out as mono here
    // because both channels are now equal in silence.
    ASSERT_TRUE(processor.renderProcessedKick(out, renderedRate));
    EXPECT_EQ(out.getNumChannels(), 1);
    EXPECT_EQ(out.getNumSamples(), static_cast<int>(rate * 0.005));
    EXPECT_EQ(out.getMagnitude(0, out.getNumSamples()), 0.0f);
}

TEST_F(DragExportTest, TheRenderIsWhatTheProcessorPlaysForTheSameNote)
{
    const auto kick = writeKick("Played.wav", KickSynth::render({}, rate));
    ASSERT_TRUE(processor.loadSample(kick));
    shape();

    juce::AudioBuffer<float> rendered;
    double renderedRate = 0.0;
    ASSERT_TRUE(processor.renderProcessedKick(rendered, renderedRate));
    // The export must not depend on this switch, so the kick is rendered a second time with it on.
    // It is off again before playback, which is compared with both renders.
    processor.compareEnabled = true;
    juce::AudioBuffer<float> renderedWhileComparing;
    ASSERT_TRUE(processor.renderProcessedKick(renderedWhileComparing, renderedRate));
    processor.compareEnabled = false;
    ASSERT_EQ(renderedWhileComparing.getNumSamples(), rendered.getNumSamples());

    processor.prepareToPlay(rate, block);
    TestKicks::renderBlock(processor, block); // settles the output gain at OUTPUT
    juce::MidiBuffer note;
    // Channel 1, note 60, full velocity, at the first sample of the block, so playback and render
    // start at the same index and can be compared without an offset.
    note.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(127)), 0);

    // Enough samples for the pitched kick and its tail, the length the render has before its
    // silence is trimmed.
    const int total = DragExport::renderLength(processor.getSample()->buffer.getNumSamples(),
                                               std::pow(2.0, 2.0 / 12.0), rate);
    juce::AudioBuffer<float> played(2, total);
    for (int offset = 0; offset < total; offset += block)
    {
        const auto out = TestKicks::renderBlock(processor, block, offset == 0 ? note : juce::MidiBuffer());
        // The last block is cut to what still fits: a total of 1200 would take 512, 512 and then
        // 176 samples.
        for (int c = 0; c < 2; ++c)
            played.copyFrom(c, offset, out, c, 0, std::min(block, total - offset));
    }

    ASSERT_EQ(rendered.getNumChannels(), 1);
    // Guards the loop below: a render trimmed far too short would agree with playback on the few
    // samples it has.
    ASSERT_GT(rendered.getNumSamples(), total / 2);
    float largest = 0.0f;
    for (int i = 0; i < rendered.getNumSamples(); ++i)
    {
        ASSERT_NEAR(rendered.getSample(0, i), played.getSample(0, i), 1e-6f) << i;
        // The two renders must match exactly, while playback above is allowed a tiny rounding
        // difference.
        ASSERT_EQ(rendered.getSample(0, i), renderedWhileComparing.getSample(0, i)) << i;
        largest = std::max(largest, std::abs(rendered.getSample(0, i)));
    }
    EXPECT_GT(largest, 0.3f);
    // What playback still holds after the render's last sample is at most 0.00001, or -100 dB, so
    // the trim has cut nothing louder than that.
    EXPECT_LE(played.getMagnitude(0, rendered.getNumSamples(), total - rendered.getNumSamples()), 0.00001f);
}

TEST_F(DragExportTest, ExportsA24BitFileNamedAfterTheKick)
{
    // With no kick loaded there is nothing to export: the result is an empty string, and not even
    // the folder is made.
    EXPECT_TRUE(processor.exportProcessedKickForDrag().isEmpty());
    EXPECT_FALSE(processor.getInstanceDragFolder().exists());

    const auto kick = writeKick("Deep Kick 3.wav", KickSynth::render({}, 48000.0), 48000.0);
    ASSERT_TRUE(processor.loadSample(kick));
    shape();

    const juce::File first(processor.exportProcessedKickForDrag());
    // The name on disk is the display form, not the file's own name: upper case, with the number 3
    // padded to 03.
    EXPECT_EQ(first, processor.getInstanceDragFolder().getChildFile("DEEP KICK 03 (ZUB).wav"));
    const juce::File second(processor.exportProcessedKickForDrag());
    // The first name is taken, so the second export gets a counter and the first file stays in
    // place.
    EXPECT_EQ(second.getFileName(), "DEEP KICK 03 (ZUB)(2).wav");
    EXPECT_TRUE(first.existsAsFile());

    juce::AudioBuffer<float> rendered;
    double renderedRate = 0.0;
    // Rendered again from the same kick and settings, to serve as the reference for the samples
    // read back.
    ASSERT_TRUE(processor.renderProcessedKick(rendered, renderedRate));
    const auto reader = readWav(first);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->bitsPerSample, 24u);
    EXPECT_EQ(reader->sampleRate, 48000.0);
    EXPECT_EQ(reader->numChannels, 1u);
    ASSERT_EQ(reader->lengthInSamples, rendered.getNumSamples());
    juce::AudioBuffer<float> back(1, rendered.getNumSamples());
    ASSERT_TRUE(reader->read(&back, 0, back.getNumSamples(), 0, true, false));
    // A step of 24-bit audio is 1 / 2^23, so this allows two steps, about 0.00000024, for the
    // conversion to whole numbers.
    for (int i = 0; i < back.getNumSamples(); ++i)
        ASSERT_NEAR(back.getSample(0, i), rendered.getSample(0, i), 2.0f / (1 << 23)) << i;

    // A kick known by no path, and a name that the framework would read as the home folder.
    TestKicks::installKick(processor, TestKicks::makeSample(KickSynth::render({}, rate), rate));
    EXPECT_EQ(juce::File(processor.exportProcessedKickForDrag()).getFileName(), "ZUB Kick (ZUB).wav");

    const auto tilde = writeKick("~kick.wav", KickSynth::render({}, rate));
    ASSERT_TRUE(tilde.existsAsFile());
    ASSERT_TRUE(processor.loadSample(tilde));
    const juce::File exported(processor.exportProcessedKickForDrag());
    // Comparing the parent folder shows that the "~" did not lead the export out of the instance's
    // own folder.
    EXPECT_EQ(exported.getParentDirectory(), processor.getInstanceDragFolder());
    EXPECT_EQ(exported.getFileName(), "~KICK (ZUB).wav");

    // A Latin-1 name: its stray byte is shown as U+FFFD, never read as a tab or cut around.
    ASSERT_TRUE(processor.loadSample(
        writeKick(ForeignNames::ofBytes("caf\xe9 kick.wav"), KickSynth::render({}, rate))));
    const juce::File latin1(processor.exportProcessedKickForDrag());
    EXPECT_TRUE(latin1.existsAsFile());
    // Compared as bytes, so that decoding cannot hide a difference. The single byte e9 has become
    // ef bf bd, the three bytes of U+FFFD in UTF-8.
    EXPECT_EQ(ForeignNames::bytesOf(latin1.getFullPathName()),
              ForeignNames::bytesOf(processor.getInstanceDragFolder().getFullPathName()) +
                  "/CAF\xef\xbf\xbd KICK (ZUB).wav");
}

TEST_F(DragExportTest, ALongNameIsCutAtAWholeCharacterSoEveryNumberedFileFits)
{
    const auto repeated = [](juce::juce_wchar c, int times)
    { return juce::String::repeatedString(juce::String::charToString(c), times); };
    const auto cyrillic = static_cast<juce::juce_wchar>(0x0416); // two bytes in UTF-8
    const auto cjk = static_cast<juce::juce_wchar>(0x9f13);      // three bytes
    const auto emoji = static_cast<juce::juce_wchar>(0x1f941);   // four bytes
    struct Case
    {
        const char* what;
        juce::String kickName;
        // Counted in characters of the display name, before " (ZUB)" is added. A blank at the cut
        // counts as kept.
        int keptCharacters;
    };
    // A file name may take 255 bytes. " (ZUB)", the largest counter "(2147483647)" and ".wav" need
    // 6 + 12 + 4 = 22 of them, which leaves 233 for the name. That holds 116 two-byte letters (232
    // bytes), 77 three-byte ones (231), or "AB" and 57 four-byte ones (230), 59 characters in all.
    // In the last case "AB", 115 letters and the blank fill the 233 exactly.
    const Case cases[] = {
        {"short ASCII", "Tape Kick.wav", 9},
        {"long ASCII, held to the framework's 128 characters", repeated('k', 200) + ".wav", 128},
        {"the framework's cap just after a blank", repeated('k', 127) + " " + repeated('k', 9) + ".wav", 128},
        {"124 Cyrillic letters", repeated(cyrillic, 124) + ".wav", 116},
        {"83 CJK characters", repeated(cjk, 83) + ".wav", 77},
        {"a cut inside a four-byte character", "AB" + repeated(emoji, 62) + ".wav", 59},
        {"a cut just after a blank", "AB" + repeated(cyrillic, 115) + " " + repeated(cyrillic, 5) + ".wav",
         118},
    };
    // Room is kept for the largest int, so the cut does not depend on how many exports there have
    // been and all the numbered files share one stem.
    const auto largestCounter = "(" + juce::String(std::numeric_limits<int>::max()) + ")";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The kick itself has to fit on disk under its name, or the test would fail before it
        // reaches an export.
        ASSERT_LE(c.kickName.getNumBytesAsUTF8(), 255u);
        ASSERT_TRUE(processor.loadSample(writeKick(c.kickName, KickSynth::render({}, rate))));
        const auto stem = makeKickDisplayName(c.kickName).substring(0, c.keptCharacters) + " (ZUB)";

        const juce::File first(processor.exportProcessedKickForDrag());
        const juce::File second(processor.exportProcessedKickForDrag());
        // Each case has a stem of its own, so its first export finds the name free and its second
        // gets the number 2.
        for (const auto& [file, number] : {std::pair{first, ""}, std::pair{second, "(2)"}})
        {
            const auto name = file.getFileName();
            EXPECT_TRUE(file.existsAsFile()) << name;
            EXPECT_LE(name.getNumBytesAsUTF8(), 255u);
            // A cut in the middle of a character would leave an incomplete sequence at the end of
            // the stem, which this rejects.
            EXPECT_TRUE(
                juce::CharPointer_UTF8::isValidString(name.toRawUTF8(), std::numeric_limits<int>::max()));
            EXPECT_EQ(name, stem + number + ".wav");
        }
        EXPECT_LE((stem + largestCounter + ".wav").getNumBytesAsUTF8(), 255u);
    }
}

TEST_F(DragExportTest, AWavThatCannotBeWrittenLeavesNoFile)
{
    const juce::AudioBuffer<float> kick(1, 4410);
    // The folder "vanished" is never made. The write has to fail and must not create the folder on
    // its way.
    const auto vanished = home().getChildFile("vanished").getChildFile("Kick (ZUB).wav");
    EXPECT_FALSE(DragExport::writeWav(vanished, kick, rate));
    EXPECT_FALSE(vanished.getParentDirectory().exists());

    const auto taken = home().getChildFile("Kick (ZUB).wav");
    ASSERT_TRUE(taken.replaceWithText("someone's"));
    // A taken name is refused. The text check after it shows that the clean-up of a failed write
    // does not touch a file that was there before.
    EXPECT_FALSE(DragExport::writeWav(taken, kick, rate));
    EXPECT_EQ(taken.loadFileAsString(), "someone's");
}

TEST_F(DragExportTest, TheDragFolderIsTheUsersOwn)
{
    const auto dragFolder = ZubAudioProcessor::getDragFolder();
    EXPECT_EQ(dragFolder, home().getChildFile(".cache/ZUB Drag"));
    EXPECT_EQ(processor.getInstanceDragFolder(), dragFolder.getChildFile(processor.instanceId));

    TestKicks::installKick(processor, TestKicks::makeSample(KickSynth::render({}, rate), rate));
    ASSERT_TRUE(dragFolder.getParentDirectory().createDirectory());
    ASSERT_TRUE(dragFolder.createDirectory());
    // The folder exists already and is open to everyone, so the export has to narrow its mode to
    // 0700 and not merely create new folders that way.
    ASSERT_EQ(::chmod(dragFolder.getFullPathName().toRawUTF8(), 0777), 0);
    EXPECT_TRUE(processor.exportProcessedKickForDrag().isNotEmpty());
    EXPECT_EQ(modeOf(dragFolder), 0700u);
    EXPECT_EQ(modeOf(processor.getInstanceDragFolder()), 0700u);

    // A planted link is refused, and nothing is written where it points.
    ASSERT_TRUE(dragFolder.deleteRecursively());
    const auto elsewhere = home().getChildFile("elsewhere");
    ASSERT_TRUE(elsewhere.createDirectory());
    ASSERT_TRUE(elsewhere.createSymbolicLink(dragFolder, true));
    EXPECT_TRUE(processor.exportProcessedKickForDrag().isEmpty());
    EXPECT_EQ(elsewhere.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);

    // Giving a folder to another user needs root, so this part is skipped in an ordinary run.
    if (::geteuid() == 0)
    {
        // Removes the link itself; the folder it points to stays.
        ASSERT_TRUE(dragFolder.deleteFile());
        ASSERT_TRUE(dragFolder.createDirectory());
        ASSERT_EQ(::chown(dragFolder.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        EXPECT_TRUE(processor.exportProcessedKickForDrag().isEmpty());
    }
}

TEST_F(DragExportTest, CleansUpOnlyStaleDragFilesNeverFollowingLinks)
{
    TestKicks::installKick(processor, TestKicks::makeSample(KickSynth::render({}, rate), rate));
    const auto dragFolder = ZubAudioProcessor::getDragFolder();
    const auto own = processor.getInstanceDragFolder();
    // Both folders are made up front, so that old files can be planted before the first export.
    ASSERT_TRUE(DragFolder::prepare(dragFolder));
    ASSERT_TRUE(DragFolder::prepare(own));

    // The age is set after the text is written, because writing would make the file new again.
    const auto write = [](const juce::File& file, juce::int64 ageMs)
    {
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        ASSERT_TRUE(file.replaceWithText("x"));
        age(file, ageMs);
    };
    // In the instance's own folder a WAV file goes at six minutes and stays at four. The text file
    // shows that age alone is not enough.
    write(own.getChildFile("old.wav"), 6 * minuteMs);
    write(own.getChildFile("recent.wav"), 4 * minuteMs);
    write(own.getChildFile("old.txt"), 6 * minuteMs);
    // A file lying directly in the drag folder belongs to no instance and is kept, however old it
    // is.
    write(dragFolder.getChildFile("loose.wav"), 2 * dayMs);

    const auto staleId = juce::Uuid().toDashedString();
    const auto stale = dragFolder.getChildFile(staleId);
    write(stale.getChildFile("a.wav"), 2 * dayMs);
    // Adding a.wav gave the folder a new modification time, so the folder is aged last.
    age(stale, 2 * dayMs);

    // The old WAV file goes but the text file stays, so this folder is not empty and has to
    // remain.
    const auto keptOther = dragFolder.getChildFile(juce::Uuid().toDashedString());
    write(keptOther.getChildFile("b.wav"), 2 * dayMs);
    write(keptOther.getChildFile("notes.txt"), 2 * dayMs);
    age(keptOther, 2 * dayMs);

    // The file is two days old but its folder was changed an hour ago. The folder's time decides,
    // so the file is kept.
    const auto young = dragFolder.getChildFile(juce::Uuid().toDashedString());
    write(young.getChildFile("c.wav"), 2 * dayMs);
    age(young, 60 * minuteMs);

    // As old as the stale folder, but its name is not an instance id, so the clean-up leaves it
    // alone.
    const auto notAnInstance = dragFolder.getChildFile("Keep Me");
    write(notAnInstance.getChildFile("d.wav"), 2 * dayMs);
    age(notAnInstance, 2 * dayMs);

    // Links: to someone's folder under an instance name, and to a file from inside a stale folder.
    const auto victim = home().getChildFile("victim");
    write(victim.getChildFile("precious.wav"), 2 * dayMs);
    const auto linkedId = dragFolder.getChildFile(juce::Uuid().toDashedString());
    ASSERT_TRUE(victim.createSymbolicLink(linkedId, true));
    ageLink(linkedId, 2 * dayMs);
    // This folder is stale and goes completely, the link in it included, while the file the link
    // points at has to survive.
    const auto linkInside = dragFolder.getChildFile(juce::Uuid().toDashedString());
    write(linkInside.getChildFile("e.wav"), 2 * dayMs);
    ASSERT_TRUE(
        victim.getChildFile("precious.wav").createSymbolicLink(linkInside.getChildFile("link.wav"), true));
    age(linkInside, 2 * dayMs);

    // The clean-up runs as part of an export, so this one call triggers all that is checked below.
    ASSERT_TRUE(processor.exportProcessedKickForDrag().isNotEmpty());

    EXPECT_FALSE(own.getChildFile("old.wav").exists());
    EXPECT_TRUE(own.getChildFile("recent.wav").exists());
    EXPECT_TRUE(own.getChildFile("old.txt").exists());
    EXPECT_TRUE(dragFolder.getChildFile("loose.wav").exists());
    EXPECT_FALSE(stale.exists());
    EXPECT_FALSE(keptOther.getChildFile("b.wav").exists());
    EXPECT_TRUE(keptOther.getChildFile("notes.txt").exists());
    EXPECT_TRUE(young.getChildFile("c.wav").exists());
    EXPECT_TRUE(notAnInstance.getChildFile("d.wav").exists());
    EXPECT_TRUE(victim.getChildFile("precious.wav").existsAsFile());
    EXPECT_FALSE(linkInside.exists());

    // An instance's own id has to pass, or its folder would not be recognised as stale by a later
    // clean-up.
    EXPECT_TRUE(DragFolder::isInstanceId(processor.instanceId));
    EXPECT_FALSE(DragFolder::isInstanceId("Keep Me"));
    // The accepted form is lower-case hexadecimal in groups of 8, 4, 4, 4 and 12. The refusals
    // below each break one rule: upper case, one character too many, a digit in place of the first
    // dash, and the letter g.
    EXPECT_TRUE(DragFolder::isInstanceId("0123abcd-4567-89ef-0123-456789abcdef"));
    EXPECT_FALSE(DragFolder::isInstanceId("0123ABCD-4567-89EF-0123-456789ABCDEF"));
    EXPECT_FALSE(DragFolder::isInstanceId("0123abcd-4567-89ef-0123-456789abcdef0"));
    EXPECT_FALSE(DragFolder::isInstanceId("0123abcd04567-89ef-0123-456789abcdef"));
    EXPECT_FALSE(DragFolder::isInstanceId("0123abcg-4567-89ef-0123-456789abcdef"));
}

TEST_F(DragExportTest, CleansUpStaleDragFilesByTheirExactNames)
{
    TestKicks::installKick(processor, TestKicks::makeSample(KickSynth::render({}, rate), rate));
    const auto own = processor.getInstanceDragFolder();
    ASSERT_TRUE(DragFolder::prepare(ZubAudioProcessor::getDragFolder()));
    ASSERT_TRUE(DragFolder::prepare(own));

    const auto write = [](const juce::File& file)
    {
        ASSERT_TRUE(file.replaceWithText("x"));
        age(file, 2 * dayMs);
    };
    // Overlong forms of "../../" before a name, and a Latin-1 "\xe0" that the framework reads as
    // the end of the name; a stale file of each, and a file outside that the first would name.
    const auto climbing = ForeignNames::ofBytes("\xc0\xae\xc0\xae\xc0\xaf\xc0\xae\xc0\xae\xc0\xafx.wav");
    const auto cutShort = ForeignNames::ofBytes("old\xe0.wav");
    // Two folders up from the instance folder, through "ZUB Drag" to ".cache": the place the
    // climbing name would mean once decoded.
    const auto outside = home().getChildFile(".cache/x.wav");
    for (const auto& name : {climbing, cutShort})
        write(juce::File::createFileWithoutCheckingPath(own.getFullPathName() + "/" + name));
    // Aged like the others, so if a decoded path led the clean-up here, its age would not save it.
    write(outside);

    ASSERT_TRUE(processor.exportProcessedKickForDrag().isNotEmpty());

    for (const auto& name : {climbing, cutShort})
        EXPECT_FALSE(juce::File::createFileWithoutCheckingPath(own.getFullPathName() + "/" + name).exists());
    EXPECT_TRUE(outside.existsAsFile());
    // An overlong "f" is no instance id's letter.
    EXPECT_FALSE(
        DragFolder::isInstanceId(ForeignNames::ofBytes("0123abcd-4567-89ef-0123-456789abcde\xc1\xa6")));
}

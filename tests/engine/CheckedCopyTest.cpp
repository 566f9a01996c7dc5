/*
 * Runs CheckedCopy on real files under the user's home folder and checks its results, the bytes on
 * disk and, in many tests, what else is left in the folder. The helpers make content that can be
 * rebuilt from a size or from a worker's numbers, so a mixed or cut file shows up. Replacing at
 * the same moment is tried with threads and then with child processes, which run this same
 * executable and get their inputs from the environment. File names are fixed and one test expects
 * no loose file in home, so the tests need an empty home to start from.
 */
#include "engine/CheckedCopy.h"
#include "support/ForeignNames.h"
#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{
// The parent test sets these three and the worker test reads them. They travel in the environment
// because the worker is this same executable, started with nothing but framework flags.
constexpr const char* workerTargetVariable = "ZUB_CHECKED_COPY_WORKER_TARGET";
constexpr const char* workerBarrierVariable = "ZUB_CHECKED_COPY_WORKER_BARRIER";
constexpr const char* workerIndexVariable = "ZUB_CHECKED_COPY_WORKER_INDEX";
// Both the number of workers the parent starts and the number of ready files each worker waits
// for, so the two stay in step.
constexpr int workerProcesses = 2;
constexpr int savesPerWorker = 300;
// Every worker draws its temporary names from this seed, so all of them draw the same names in turn.
constexpr juce::int64 sharedSeed = 0x5eed;

juce::File home()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

// The size is also the seed, so two calls with the same size give the same bytes and a test can
// rebuild what it wrote. Size 0 gives an empty block.
juce::MemoryBlock bytes(size_t size)
{
    juce::MemoryBlock block(size);
    juce::Random random(static_cast<juce::int64>(size));
    for (size_t i = 0; i < size; ++i)
        block[i] = static_cast<char>(random.nextInt(256));
    return block;
}

// Failures are recorded without stopping the test, so the file is returned even when it could not
// be written.
juce::File writeFile(const juce::File& file, size_t size)
{
    const auto content = bytes(size);
    EXPECT_TRUE(file.getParentDirectory().createDirectory());
    // The framework deletes a file that it is asked to replace with nothing.
    EXPECT_TRUE(size == 0 ? file.create().wasOk() : file.replaceWithData(content.getData(), size));
    return file;
}

juce::MemoryBlock contentOf(const juce::File& file)
{
    juce::MemoryBlock block;
    EXPECT_TRUE(file.loadFileAsData(block));
    return block;
}

// The names in the folder as the disk holds them: the framework's listing decodes them.
std::set<std::string> namesIn(const juce::File& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.getFullPathName().toRawUTF8()))
        names.insert(entry.path().filename().string());
    return names;
}

// A few kilobytes, different for every save of every worker.
juce::String savedBy(int worker, int save)
{
    // The first save is 16 characters repeated 200 times, 3200 bytes, and a save with a
    // three-digit number is 3600. As each line carries both numbers, a file mixed from two saves
    // equals neither.
    return juce::String::repeatedString(
        "worker " + juce::String(worker) + " save " + juce::String(save) + "\n", 200);
}
} // namespace

TEST(CheckedCopy, CopiesAndWritesWholeFilesOfEverySize)
{
    // The edges of copying in blocks: nothing, a single byte, exactly one block, and five blocks
    // with 123 bytes left over.
    const size_t sizes[] = {0, 1, CheckedCopy::blockBytes, 5 * CheckedCopy::blockBytes + 123};
    for (const auto size : sizes)
    {
        SCOPED_TRACE(static_cast<int>(size));
        const auto source = writeFile(home().getChildFile("source-" + juce::String(size)), size);
        const auto copy = home().getChildFile("copy-" + juce::String(size));
        ASSERT_TRUE(CheckedCopy::copy(source, copy));
        EXPECT_EQ(contentOf(copy), contentOf(source));

        const auto written = home().getChildFile("written-" + juce::String(size));
        const auto content = bytes(size);
        ASSERT_TRUE(CheckedCopy::write(written, content.getData(), content.getSize()));
        EXPECT_EQ(contentOf(written), content);

        // The copy is what gets moved, so the source stays as the reference for the comparison.
        // From the second size on the folder is already there, which createDirectory counts as
        // success.
        const auto moved = home().getChildFile("Moved").getChildFile(source.getFileName());
        ASSERT_TRUE(moved.getParentDirectory().createDirectory());
        ASSERT_TRUE(CheckedCopy::move(copy, moved));
        EXPECT_FALSE(copy.exists());
        EXPECT_EQ(contentOf(moved), contentOf(source));
    }
}

TEST(CheckedCopy, NeverReplacesATargetAndTakesOnlyRegularFiles)
{
    const auto source = writeFile(home().getChildFile("source.wav"), 1000);
    const auto target = home().getChildFile("target.wav");
    ASSERT_TRUE(target.replaceWithText("keep"));
    const char data[] = "new";

    EXPECT_FALSE(CheckedCopy::copy(source, target));
    EXPECT_FALSE(CheckedCopy::write(target, data, sizeof(data)));
    EXPECT_FALSE(CheckedCopy::move(source, target));
    // Three refusals later the target still holds its own text, and the refused move has not
    // removed its source.
    EXPECT_EQ(target.loadFileAsString(), "keep");
    EXPECT_EQ(source.getSize(), 1000);

    // A link in the target's place is not followed.
    const auto pointedAt = home().getChildFile("pointed-at.wav");
    const auto link = home().getChildFile("link.wav");
    // The link points at a file that does not exist. A check that follows links would find the
    // place free, and opening the link for writing would then create pointed-at.wav.
    ASSERT_TRUE(pointedAt.createSymbolicLink(link, true));
    EXPECT_FALSE(CheckedCopy::copy(source, link));
    EXPECT_FALSE(pointedAt.exists());

    const auto pipe = home().getChildFile("pipe.wav");
    // Opening a pipe for reading normally waits for a writer, and none comes here. A copy that
    // opened it that way would hang instead of returning false.
    ASSERT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto fromPipe = home().getChildFile("from-pipe.wav");
    EXPECT_FALSE(CheckedCopy::copy(pipe, fromPipe));
    // A missing source and a folder are refused too. All three attempts share one target, so a
    // single check at the end shows that none of them left a file.
    EXPECT_FALSE(CheckedCopy::copy(home().getChildFile("missing.wav"), fromPipe));
    EXPECT_FALSE(CheckedCopy::copy(home(), fromPipe));
    EXPECT_FALSE(fromPipe.exists());
}

// Two instances save their per-user files from their own threads at the same moment.
TEST(CheckedCopy, ReplacesWholeFromSeveralThreadsAtOnce)
{
    constexpr int threads = 4;
    constexpr int passes = 25;
    const auto folder = home().getChildFile("replaced");
    ASSERT_TRUE(folder.createDirectory());
    const auto shared = folder.getChildFile("shared.xml");
    // Each pass writes a text of its own length.
    const auto contentFor = [](int thread, int pass)
    {
        // The text grows from one line to 25, from 16 bytes at pass 0 to 425 at pass 24. A short
        // text written over a longer one without cutting it would leave a tail that matches no
        // pass.
        const auto line = "thread " + juce::String(thread) + " pass " + juce::String(pass) + "\n";
        return juce::String::repeatedString(line, pass + 1);
    };

    std::vector<std::thread> running;
    // One slot per thread, all made before the threads start, so each thread counts in its own
    // element and no lock is needed. The main thread reads them after the joins.
    std::vector<int> failures(threads, 0);
    for (int t = 0; t < threads; ++t)
        running.emplace_back(
            [&, t]
            {
                const auto own = folder.getChildFile("own-" + juce::String(t) + ".xml");
                for (int pass = 0; pass < passes; ++pass)
                {
                    const auto text = contentFor(t, pass);
                    // The own file has a single writer, so its final text is known. The shared
                    // file has four writers racing on one name.
                    for (const auto& target : {own, shared})
                        if (!CheckedCopy::replace(target, text.toRawUTF8(), text.getNumBytesAsUTF8()))
                            ++failures[static_cast<size_t>(t)];
                }
            });
    for (auto& thread : running)
        thread.join();

    std::set<juce::String> written;
    for (int t = 0; t < threads; ++t)
    {
        EXPECT_EQ(failures[static_cast<size_t>(t)], 0) << t;
        EXPECT_EQ(folder.getChildFile("own-" + juce::String(t) + ".xml").loadFileAsString(),
                  contentFor(t, passes - 1));
        for (int pass = 0; pass < passes; ++pass)
            written.insert(contentFor(t, pass));
    }
    // Which thread replaces last is not fixed, so any of the 100 texts will do, but it has to be
    // one of them whole.
    EXPECT_EQ(written.count(shared.loadFileAsString()), 1u);
    // Four own files and the shared one make five; a temporary file left behind would raise the
    // count.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), threads + 1);
}

// Names that the framework decodes into a path of other folders: an overlong "/" in the second,
// an overlong "../" in the third. A Latin-1 "\xe0" it reads as the end of the text.
TEST(CheckedCopy, ReplacesATargetWhoseNameIsNotUtf8)
{
    const char* const names[] = {"caf\xe9.xml", "a\xc0\xafkick.xml", "\xc0\xae\xc0\xae\xc0\xafkick.xml",
                                 "\xe0.xml"};
    const auto base = home().getChildFile("foreign");
    int index = 0;
    for (const auto* name : names)
    {
        SCOPED_TRACE(name);
        const auto folder = base.getChildFile(juce::String(index++));
        ASSERT_TRUE(folder.createDirectory());
        const auto path = folder.getFullPathName().toStdString() + "/" + name;
        // createFileWithoutCheckingPath takes the path as it is given, without the clean-up that
        // the File constructor does, so the odd bytes reach CheckedCopy.
        const auto target = juce::File::createFileWithoutCheckingPath(ForeignNames::ofBytes(path.c_str()));

        // The first pass creates the file and the second replaces it, so both cases run for each
        // name.
        for (const auto* text : {"first", "second"})
            EXPECT_TRUE(CheckedCopy::replace(target, text, std::strlen(text))) << text;
        EXPECT_EQ(target.loadFileAsString(), "second");
        EXPECT_EQ(namesIn(folder), std::set<std::string>{name});
    }
    // Folders alone belong here. Read as "../kick.xml", the third name would have put its file in
    // this folder instead of in the numbered one.
    EXPECT_EQ(base.getNumberOfChildFiles(juce::File::findFiles), 0);
}

// The new file is made beside the target even when the target's name reads as a path out of its
// folder, which here is a disk of its own: a rename from outside it would fail.
TEST(CheckedCopy, KeepsTheNewFileOnTheTargetsDisk)
{
    // Without private mounts the test ends here and counts as passed, with nothing checked.
    if (!SmallDisk::runsInPrivateMounts())
        return;

    const SmallDisk disk(home().getChildFile("disk"));
    ASSERT_TRUE(disk.isMounted());
    const char* name = "\xc0\xae\xc0\xae\xc0\xafkick.xml";
    const auto path = disk.folder.getFullPathName().toStdString() + "/" + name;
    const auto target = juce::File::createFileWithoutCheckingPath(ForeignNames::ofBytes(path.c_str()));

    const char text[] = "saved";
    // The size leaves out the closing zero, so five bytes are written.
    ASSERT_TRUE(CheckedCopy::replace(target, text, sizeof(text) - 1));
    EXPECT_EQ(target.loadFileAsString(), "saved");
    EXPECT_EQ(namesIn(disk.folder), std::set<std::string>{name});
    // The decoded name would lead one folder up from the disk, so a file that strayed there would
    // be counted here.
    EXPECT_EQ(home().getNumberOfChildFiles(juce::File::findFiles), 0);
}

// Run only as a child of the test below, which names the shared target and the start barrier.
TEST(CheckedCopyWorker, DISABLED_ReplacesTheSharedTargetOverAndOver)
{
    const char* targetPath = std::getenv(workerTargetVariable);
    const char* barrierPath = std::getenv(workerBarrierVariable);
    const char* indexText = std::getenv(workerIndexVariable);
    // Started without the parent, the worker fails here before it builds a File from a null
    // pointer.
    ASSERT_NE(targetPath, nullptr);
    ASSERT_NE(barrierPath, nullptr);
    ASSERT_NE(indexText, nullptr);
    const juce::File target(targetPath);
    const juce::File barrier(barrierPath);
    const int worker = std::atoi(indexText);

    // Every worker starts saving once all of them are here, so that their first names collide.
    ASSERT_TRUE(barrier.getChildFile("ready-" + juce::String(worker)).create().wasOk());
    // Thirty seconds is shorter than the parent's wait of sixty, so a worker left alone reports
    // the missing partner itself.
    const auto giveUp = juce::Time::getMillisecondCounter() + 30000;
    while (barrier.getNumberOfChildFiles(juce::File::findFiles) < workerProcesses)
    {
        ASSERT_LT(juce::Time::getMillisecondCounter(), giveUp) << "the other workers never arrived";
        std::this_thread::yield();
    }

    juce::Random names(sharedSeed);
    int failed = 0;
    for (int save = 0; save < savesPerWorker; ++save)
    {
        const auto text = savedBy(worker, save);
        // Failures are counted and the loop goes on, so the message can tell a single collision
        // from a steady fault.
        if (!CheckedCopy::replace(target, text.toRawUTF8(), text.getNumBytesAsUTF8(), names))
            ++failed;
    }
    EXPECT_EQ(failed, 0) << "worker " << worker << ": " << failed << " of " << savesPerWorker
                         << " saves failed";
}

// Processes started together can seed their generators alike; here they draw the same names.
TEST(CheckedCopy, ProcessesDrawingTheSameNamesAllSave)
{
    const auto folder = home().getChildFile("shared");
    // Kept apart from the target's folder, so the ready files do not appear in the listing checked
    // at the end.
    const auto barrier = home().getChildFile("barrier");
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(barrier.createDirectory());
    const auto target = folder.getChildFile("settings.xml");
    setenv(workerTargetVariable, target.getFullPathName().toRawUTF8(), 1);
    setenv(workerBarrierVariable, barrier.getFullPathName().toRawUTF8(), 1);
    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();

    juce::OwnedArray<juce::ChildProcess> workers;
    for (int w = 0; w < workerProcesses; ++w)
    {
        // A child takes over the environment as it is when it starts, so the index has to be set
        // anew before each start.
        setenv(workerIndexVariable, juce::String(w).toRawUTF8(), 1);
        auto* worker = workers.add(new juce::ChildProcess());
        // The worker test is disabled, so the first flag is needed for it to run. The filter keeps
        // the child to that suite; without it the child would run this test too and start workers
        // of its own.
        ASSERT_TRUE(worker->start(
            juce::StringArray{self, "--gtest_also_run_disabled_tests", "--gtest_filter=CheckedCopyWorker.*"},
            juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    }
    for (auto* worker : workers)
    {
        ASSERT_TRUE(worker->waitForProcessToFinish(60000));
        const auto output = worker->readAllProcessOutput();
        EXPECT_EQ(worker->getExitCode(), 0u) << output;
        // The framework reports a worker killed by a signal as exit code 0.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output;
    }

    // Each worker's last save comes after all its others, so whichever replace came last overall
    // wrote save 299 of one of the workers.
    std::set<juce::String> lastSaves;
    for (int w = 0; w < workerProcesses; ++w)
        lastSaves.insert(savedBy(w, savesPerWorker - 1));
    EXPECT_EQ(lastSaves.count(target.loadFileAsString()), 1u);
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"settings.xml"});
}

TEST(CheckedCopy, WritesOnlyADocumentItsReaderTakes)
{
    const auto folder = home().getChildFile("documents");
    ASSERT_TRUE(folder.createDirectory());
    const auto target = folder.getChildFile("doc.xml");
    const auto documentWith = [](const juce::String& value)
    {
        juce::XmlElement root("R");
        root.setAttribute("a", value);
        return root;
    };

    const auto first = documentWith("1");
    const auto text = first.toString();
    // The byte limit is exactly the size of the document, which therefore has to fit with nothing
    // to spare.
    const BoundedXmlReader::Limits exactly{text.getNumBytesAsUTF8(), 4};
    ASSERT_TRUE(CheckedCopy::replaceWithXml(target, first, exactly));
    EXPECT_EQ(target.loadFileAsString(), text);

    // One byte over the limit, or a value whose references would cost the parser too much.
    const BoundedXmlReader::Limits oneByteShort{text.getNumBytesAsUTF8() - 1, 4};
    // "2" is as long as "1", so this document has the same size as the first and is one byte over
    // the limit.
    EXPECT_FALSE(CheckedCopy::replaceWithXml(target, documentWith("2"), oneByteShort));
    // Each "<" is written as the four characters "&lt;", so the value alone takes 3,000,000 bytes.
    EXPECT_FALSE(CheckedCopy::replaceWithXml(target, documentWith(juce::String::repeatedString("<", 750000)),
                                             BoundedXmlReader::perUserFile));
    EXPECT_EQ(target.loadFileAsString(), text);
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 1);
}

TEST(CheckedCopy, ATargetOnAFullDiskIsRemovedAndTheOriginalKept)
{
    if (!SmallDisk::runsInPrivateMounts())
        return;

    const SmallDisk full(home().getChildFile("full"));
    ASSERT_TRUE(full.isMounted());
    // 16 KiB are left for a file of 200 KiB, so the disk can take a part of it but not the whole.
    ASSERT_TRUE(full.fillLeaving(16 * 1024));
    const auto source = writeFile(home().getChildFile("big.wav"), 200 * 1024);
    // Held in memory because the last move takes the source file away.
    const auto original = contentOf(source);

    const auto copy = full.folder.getChildFile("copy.wav");
    EXPECT_FALSE(CheckedCopy::copy(source, copy));
    // The next call needs this too: CheckedCopy refuses a target that exists, so a partial file
    // left here would make the write fail for another reason than the full disk.
    EXPECT_FALSE(copy.exists());
    EXPECT_FALSE(CheckedCopy::write(copy, original.getData(), original.getSize()));
    EXPECT_FALSE(copy.exists());
    // A move to another disk cannot be a plain rename. Its copy fails here, so the original has to
    // stay.
    EXPECT_FALSE(CheckedCopy::move(source, copy));
    EXPECT_FALSE(copy.exists());
    EXPECT_EQ(contentOf(source), original);

    // What fits is copied whole; a move across disks leaves no original behind.
    const auto small = writeFile(home().getChildFile("small.wav"), 4000);
    EXPECT_TRUE(CheckedCopy::copy(small, full.folder.getChildFile("small.wav")));
    EXPECT_EQ(contentOf(full.folder.getChildFile("small.wav")), contentOf(small));

    const SmallDisk roomy(home().getChildFile("roomy"));
    ASSERT_TRUE(roomy.isMounted());
    const auto moved = roomy.folder.getChildFile("big.wav");
    EXPECT_TRUE(CheckedCopy::move(source, moved));
    EXPECT_FALSE(source.exists());
    EXPECT_EQ(contentOf(moved), original);
}

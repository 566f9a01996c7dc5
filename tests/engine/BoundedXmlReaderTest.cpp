/*
 * Checks that BoundedXmlReader accepts ordinary documents with the same result as juce::parseXML
 * and refuses those outside its limits or its subset of XML. Small helpers generate the texts:
 * nested tags, long escaped paths, many distinct names and state blobs. The last test writes
 * hostile texts into the places where the processor takes in XML and starts this same executable
 * again for each. The child runs the disabled worker test under a memory limit, so a crash or
 * runaway allocation ends the child and not the test run.
 */
#include "engine/BoundedXmlReader.h"
#include "engine/FavouritesStore.h"
#include "engine/KickLibrary.h"
#include "engine/ZubAudioProcessor.h"
#include "support/ForeignNames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Environment variables carry the worker's home folder and, for a state blob, its file from the
// parent test to the child.
constexpr const char* workerHomeVariable = "ZUB_HOSTILE_WORKER_HOME";
constexpr const char* workerBlobVariable = "ZUB_HOSTILE_WORKER_BLOB";
// 2 GiB on top of what the child already has mapped when it sets its limit.
constexpr rlim_t spareAddressSpace = rlim_t{2} << 30;
constexpr int nestedElements = 60000;

std::unique_ptr<juce::XmlElement> parseText(const juce::String& text, const BoundedXmlReader::Limits& limits)
{
    // The length is in UTF-8 bytes, not characters; the two differ for the Cyrillic, CJK and emoji
    // cases.
    return BoundedXmlReader::parse(text.toRawUTF8(), text.getNumBytesAsUTF8(), limits);
}

// A depth of 2 gives <a><a></a></a>, correctly closed, so only the depth can be the reason for a
// refusal.
juce::String nested(int depth)
{
    return juce::String::repeatedString("<a>", depth) + juce::String::repeatedString("</a>", depth);
}

// The three texts that crash the framework's parser: a self-referring entity, a DTD whose SYSTEM
// file never ends, and nesting deep enough to overflow the stack.
struct Hostile
{
    const char* what;
    juce::String text;
};

std::vector<Hostile> hostileTexts()
{
    return {
        // The framework takes a nested entity's name from the wrong offset: "&xa;" inside "a" names "a".
        {"self-referring entity", "<!DOCTYPE ZUB_UI [<!ENTITY a \"&xa;\">]><ZUB_UI uiScale=\"&a;\"/>"},
        {"SYSTEM /dev/zero", "<!DOCTYPE ZUB_UI SYSTEM \"/dev/zero\"><ZUB_UI uiScale=\"&a;\"/>"},
        {"60,000 nested elements", juce::String::repeatedString("<a>", nestedElements)},
    };
}

// The document the framework writes for one element whose attribute holds the name, decoded from
// its bytes as a file name is.
constexpr const char* notUtf8Name = "/k/\xf8\xa3\xa3\xa3.wav";

// Lets the framework do the escaping, so the cases hold what a real writer would store for such a
// value, repeated in as many FAV children as asked for.
juce::String writtenWithValue(const juce::String& value, int elements = 1)
{
    juce::XmlElement element("ZUBFavorites");
    for (int i = 0; i < elements; ++i)
        element.createNewChildElement("FAV")->setAttribute("id", value);
    return element.toString();
}

juce::String writtenWithName(const char* bytes)
{
    return writtenWithValue(juce::String::fromUTF8(bytes));
}

// The longest path there can be, made of one piece that the writer escapes whole.
juce::String longestPathOf(const juce::String& piece)
{
    return ForeignNames::repeatedUpTo(piece, ForeignNames::longestPathBytes);
}

juce::String longestPathOf(const char* utf8Piece)
{
    return longestPathOf(juce::String::fromUTF8(utf8Piece));
}

// Documents that hold the given number of distinct names: one element with attributes a1, a2, ...
// or with children t1, t2, ...
juce::String withDistinctNames(int count)
{
    // The root's name R counts as the first, so the loop starts at 1: a count of 3 gives R, a1 and
    // a2.
    juce::String text("<R");
    for (int i = 1; i < count; ++i)
        text << " a" << i << "=\"1\"";
    return text + "/>";
}

juce::String withDistinctTags(int count)
{
    // Counts the same way with element names: 3 gives R, t1 and t2.
    juce::String text("<R>");
    for (int i = 1; i < count; ++i)
        text << "<t" << i << "/>";
    return text + "</R>";
}

// The layout is that of JUCE's copyXmlToBinary: a header number, the byte length of the text
// without its closing zero, the text, then the zero byte. A wrong header or length could get the
// blob turned away before its XML is parsed.
juce::MemoryBlock blobWithText(const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt(0x21324356);
    out.writeInt(static_cast<int>(text.getNumBytesAsUTF8()));
    out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte(0);
    return out.getMemoryBlock();
}
} // namespace

TEST(BoundedXmlReader, ParsesWhatTheFrameworkParsesAndRefusesTheRest)
{
    // Under these limits three elements with three attributes in all pass, while five elements or
    // four attributes are refused. The text that is too long has 200 characters in its value
    // alone, so its markup takes it past 200 bytes.
    const BoundedXmlReader::Limits small{200, 3, 4, 3};
    // The limits come last with a default, so a case names them only when it needs the small ones.
    struct Case
    {
        const char* what;
        juce::String text;
        bool accepted;
        BoundedXmlReader::Limits limits = BoundedXmlReader::perUserFile;
    };
    const Case cases[] = {
        {"the written format",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ZUBKeyCache>\r\n  <KEY path=\"/k/a &amp; "
         "b.wav\"\r\n"
         "       size=\"12.0\"/>\r\n</ZUBKeyCache>\r\n",
         true},
        {"every kind of markup",
         "<!-- c --><?pi x?><R a='1' b=\"&AMP;&lt;&gt;&quot;&apos;&#9;&#x41;\"><!-- x --><C/>text &amp; "
         "more<![CDATA[<raw>&bad;]]><?pi?><  D e = \"2\" /></R>after the root <<< &bad;",
         true},
        {"a close tag naming another element", "<R><C></D></R>", true},
        {"nesting at the limit", nested(BoundedXmlReader::perUserFile.maxDepth), true},
        {"nesting beyond the limit", nested(BoundedXmlReader::perUserFile.maxDepth + 1), false},
        {"a DTD", "<!DOCTYPE R []><R/>", false},
        {"a DTD after a comment", "<!-- c --> <!DOCTYPE R SYSTEM \"/dev/zero\"><R a=\"&x;\"/>", false},
        {"a DTD inside the element", "<R><!DOCTYPE R []></R>", false},
        {"an entity the file does not define", "<R a=\"&x;\"/>", false},
        {"an entity that would be read as markup", "<R>&<C><C>;</R>", false},
        {"references past the last character", "<R a=\"&#x110000;&#xFFFFFFFF;&#999999999999;\"/>", true},
        {"a name that is not UTF-8, as the writer escapes it", writtenWithName(notUtf8Name), true},
        {"the longest path of markup characters", writtenWithValue(longestPathOf("&<\"")), true},
        {"the longest path of Cyrillic letters", writtenWithValue(longestPathOf("Ж")), true},
        {"the longest path of CJK ideographs", writtenWithValue(longestPathOf("鼓")), true},
        {"the longest path of characters past the basic plane", writtenWithValue(longestPathOf("😀")), true},
        {"the longest path of names that are not UTF-8",
         writtenWithValue(longestPathOf(ForeignNames::notUtf8(0))), true},
        {"twenty of the longest Cyrillic paths", writtenWithValue(longestPathOf("Ж"), 20), true},
        {"a reference to nothing", "<R a=\"&#;\"/>", false},
        {"an attribute without quotes", "<R a=1><C/></R>", false},
        {"an attribute without a value", "<R a/>", false},
        {"a stray character in a tag", "<R \"/>", false},
        {"a comment that never ends", "<R><!-- </R>", false},
        {"a cut document", "<R><C>", false},
        {"no document element", "just text", false},
        {"nothing", "", false},
        {"within small limits", "<R a=\"1\"><C b=\"2\"/><C c=\"3\"/></R>", true, small},
        {"too many elements", "<R><C/><C/><C/><C/></R>", false, small},
        {"too many attributes", "<R a=\"1\" b=\"2\" c=\"3\" d=\"4\"/>", false, small},
        {"too long", "<R a=\"" + juce::String::repeatedString("x", 200) + "\"/>", false, small},
        {"as many names as the limit", withDistinctNames(BoundedXmlReader::perUserFile.maxDistinctNames),
         true},
        {"more names than the limit", withDistinctNames(BoundedXmlReader::perUserFile.maxDistinctNames + 1),
         false},
        {"more tags than the limit", withDistinctTags(BoundedXmlReader::perUserFile.maxDistinctNames + 1),
         false},
        // Each reference makes the parser copy the value so far: 3 MB of them would take hours.
        {"a value of a million references", "<R a=\"" + juce::String::repeatedString("&lt;", 750000) + "\"/>",
         false},
    };

    // A refused text is not handed to the framework's parser, because some cases hold the very
    // markup that parser mishandles. For an accepted one both trees are written out and compared
    // as text, which covers names, values and nesting at once.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto xml = parseText(c.text, c.limits);
        EXPECT_EQ(xml != nullptr, c.accepted);
        if (xml != nullptr)
        {
            const auto framework = juce::parseXML(c.text);
            ASSERT_NE(framework, nullptr);
            EXPECT_EQ(xml->toString(), framework->toString());
        }
    }

    // A favourite whose file name is not UTF-8 reads back as it was written.
    const auto read = parseText(writtenWithName(notUtf8Name), BoundedXmlReader::perUserFile);
    ASSERT_NE(read, nullptr);
    // The name survives escaping and reading because both sides start from the same fromUTF8
    // decoding of the bytes.
    EXPECT_EQ(read->getChildElement(0)->getStringAttribute("id"), juce::String::fromUTF8(notUtf8Name));
}

TEST(BoundedXmlReader, ReadsOnlyRegularFilesAsTheFrameworkDecodesThem)
{
    const auto folder = juce::File::createTempFile("xmlreader");
    ASSERT_TRUE(folder.createDirectory());

    const auto utf16 = folder.getChildFile("utf16.xml");
    juce::MemoryOutputStream wide;
    // The byte order mark comes first and tells the reader that the file is UTF-16; writeShort
    // puts out the low byte first. The loop can write each character as one short because none
    // here needs a surrogate pair.
    wide.writeShort(static_cast<short>(0xfeff));
    for (const auto c : juce::String(L"<R name=\"K\u00e4ck\"/>"))
        wide.writeShort(static_cast<short>(c));
    ASSERT_TRUE(utf16.replaceWithData(wide.getData(), wide.getDataSize()));
    const auto fromUtf16 = BoundedXmlReader::parse(utf16, BoundedXmlReader::perUserFile);
    ASSERT_NE(fromUtf16, nullptr);
    EXPECT_EQ(fromUtf16->getStringAttribute("name"), juce::String(L"K\u00e4ck"));

    const auto withMark = folder.getChildFile("mark.xml");
    // The three leading bytes are the UTF-8 byte order mark, which must be skipped and not taken
    // for text before the root.
    const std::string marked = "\xef\xbb\xbf<R a=\"1\"/>";
    ASSERT_TRUE(withMark.replaceWithData(marked.data(), marked.size()));
    EXPECT_NE(BoundedXmlReader::parse(withMark, BoundedXmlReader::perUserFile), nullptr);

    // A pipe would block the read and a device would never end it.
    const auto pipe = folder.getChildFile("pipe.xml");
    ASSERT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ(BoundedXmlReader::parse(pipe, BoundedXmlReader::perUserFile), nullptr);
    const auto zero = folder.getChildFile("zero.xml");
    // The name in the folder looks like an ordinary XML file; only the link's target is a device.
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(zero, true));
    EXPECT_EQ(BoundedXmlReader::parse(zero, BoundedXmlReader::perUserFile), nullptr);
    // A missing file gives null like any refused one, so callers have one failure to handle.
    EXPECT_EQ(BoundedXmlReader::parse(folder.getChildFile("missing.xml"), BoundedXmlReader::perUserFile),
              nullptr);

    const BoundedXmlReader::Limits small{20, 4};
    const auto large = folder.getChildFile("large.xml");
    // The file comes to 29 bytes against a limit of 20.
    ASSERT_TRUE(large.replaceWithText("<R a=\"" + juce::String::repeatedString("x", 20) + "\"/>"));
    EXPECT_EQ(BoundedXmlReader::parse(large, small), nullptr);
    folder.deleteRecursively();
}

// Run only as a child of the test below, in a process of its own under a memory limit.
TEST(BoundedXmlReaderWorker, DISABLED_BuildsAProcessorAndRestoresAState)
{
    // Without the variable the test stops here, before HOME or the memory limit is changed.
    const char* home = std::getenv(workerHomeVariable);
    ASSERT_NE(home, nullptr);
    // Must come before the processor is built, as that is when it looks for its files under HOME.
    setenv("HOME", home, 1);

    rlimit limit{};
    // Reads the current limits first so that only the soft one is changed and the hard one is
    // passed back as it was.
    ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
    // The first number in statm is the size of the process in pages, and getLargeIntValue stops at
    // the space after it. RLIMIT_AS counts what is already mapped, so the limit is built on top:
    // 50,000 pages of 4096 bytes would give about 205 MB plus the spare 2 GiB.
    const auto pagesInUse = juce::File("/proc/self/statm").loadFileAsString().getLargeIntValue();
    ASSERT_GT(pagesInUse, 0);
    limit.rlim_cur =
        static_cast<rlim_t>(pagesInUse) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + spareAddressSpace;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);

    // Built after the limit is set, so that reading the files counts against it. The defaults
    // checked next show that nothing was taken from a hostile file.
    ZubAudioProcessor processor;
    EXPECT_FLOAT_EQ(processor.uiScale, 1.0f);
    EXPECT_FALSE(processor.uiDarkMode);
    EXPECT_TRUE(processor.favourites.isEmpty());

    // Set only for the state blob case; the other workers find their hostile text in a file under
    // HOME.
    if (const char* blobFile = std::getenv(workerBlobVariable))
    {
        juce::MemoryBlock blob;
        ASSERT_TRUE(juce::File(blobFile).loadFileAsData(blob));
        processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
        EXPECT_FLOAT_EQ(processor.uiScale, 1.0f);
    }

    // Both writers read their file again first.
    processor.setUiDarkMode(true);
    // The list starts empty and must end with just the new entry, so a hostile favourites file
    // neither stops the change nor adds to it.
    juce::StringArray favourites;
    EXPECT_TRUE(FavouritesStore::toggle(favourites, "Kick.wav"));
    EXPECT_EQ(favourites, juce::StringArray{"Kick.wav"});
}

TEST(BoundedXmlReader, HostileFilesAndStatesNeitherCrashNorExhaustTheProcess)
{
    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();
    const auto root = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    // The null entry stands for the state blob, which goes through setStateInformation and not
    // through a file of the data folder.
    const char* const places[] = {"ui.xml", "favorites.xml", "keycache.xml", nullptr};

    // Counts on across the texts, so three texts in four places give twelve separate folders and
    // no worker sees what another wrote.
    int home = 0;
    for (const auto& hostile : hostileTexts())
    {
        // One child per place, all of one text at once.
        juce::OwnedArray<juce::ChildProcess> workers;
        // Runs parallel to workers: the same index gives the description of that child for a
        // failure message.
        juce::StringArray what;
        for (const auto* place : places)
        {
            const auto workerHome = root.getChildFile("worker " + juce::String(home++));
            const auto dataFolder = workerHome.getChildFile(".config/Quarrow/ZUB");
            ASSERT_TRUE(dataFolder.createDirectory());
            // A child takes over the environment as it is when it starts, so the variables must be
            // set before start and can be overwritten for the next child.
            setenv(workerHomeVariable, workerHome.getFullPathName().toRawUTF8(), 1);
            // Clears the path left by the previous text's blob worker; otherwise the next text's
            // file workers would load that blob too.
            unsetenv(workerBlobVariable);
            if (place != nullptr)
            {
                ASSERT_TRUE(dataFolder.getChildFile(place).replaceWithText(hostile.text));
            }
            else
            {
                const auto blob = blobWithText(hostile.text);
                const auto blobFile = workerHome.getChildFile("state.bin");
                ASSERT_TRUE(blobFile.replaceWithData(blob.getData(), blob.getSize()));
                setenv(workerBlobVariable, blobFile.getFullPathName().toRawUTF8(), 1);
            }

            what.add(juce::String(hostile.what) + " as " + (place != nullptr ? place : "a state blob"));
            auto* worker = workers.add(new juce::ChildProcess());
            // The worker test is disabled so that a normal run passes it over; the first flag
            // enables it and the filter keeps the child from running this test again and starting
            // children of its own.
            ASSERT_TRUE(worker->start(juce::StringArray{self, "--gtest_also_run_disabled_tests",
                                                        "--gtest_filter=BoundedXmlReaderWorker.*"}));
        }

        for (int i = 0; i < workers.size(); ++i)
        {
            // Reading goes on until the child closes its output, so a child with much to print is
            // not left blocked on a full pipe while it is waited for.
            const auto output = workers[i]->readAllProcessOutput();
            EXPECT_TRUE(workers[i]->waitForProcessToFinish(60000)) << what[i];
            EXPECT_EQ(workers[i]->getExitCode(), 0u) << what[i] << "\n" << output;
            // An exit code of 0 alone is not enough: a filter that matches no test gives it too.
            // The text shows that the worker ran to its end and passed.
            EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << what[i] << "\n" << output;
        }
    }
}

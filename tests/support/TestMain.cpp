// Every test process gets a fresh HOME and a temporary folder of its own, so no test touches the
// real user's files. Processes started at the same moment without address randomisation draw the
// same temporary names from the framework, so a shared temporary folder would let two tests
// collide.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>

namespace
{
bool setToNewFolder(const char* variable, char* pattern)
{
    const char* folder = mkdtemp(pattern);
    return folder != nullptr && setenv(variable, folder, 1) == 0;
}
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);

    char home[] = "/tmp/zub-test-home-XXXXXX";
    char temporary[] = "/tmp/zub-test-tmp-XXXXXX";
    if (!setToNewFolder("HOME", home) || !setToNewFolder("TMPDIR", temporary))
        return 1;

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    std::filesystem::remove_all(temporary, ignored);
    return result;
}

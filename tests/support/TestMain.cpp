// Every test process gets a fresh HOME, so no test touches the real user's files.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);

    char pattern[] = "/tmp/zub-test-home-XXXXXX";
    const char* home = mkdtemp(pattern);
    if (home == nullptr)
        return 1;
    setenv("HOME", home, 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}

/*
 * Feeds tables of plain values to the functions that write the panel's value texts and compares
 * the exact strings. The cases sit mostly at the edges: rounding, signs around zero and the bottom
 * of the output range.
 */
#include "window/ValueTexts.h"

#include <gtest/gtest.h>

namespace
{
struct Case
{
    double value;
    const char* expected;
};

// Takes the formatter as a plain function pointer, so one loop serves every table. The value is
// added to the message because a failure is reported from inside this loop.
void expectTexts(juce::String (*format)(double), std::initializer_list<Case> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(format(c.value), juce::String(c.expected)) << "value " << c.value;
}
} // namespace

TEST(ValueTexts, TransientPunchAndLengthArePercentages)
{
    // The value is multiplied by 100 and rounded: 0.126 is 12.6 and gives 13%, 0.025 is 2.5 and
    // gives 2%.
    expectTexts(transientText, {{0.0, "0%"},
                                {1.0, "100%"},
                                {0.5, "50%"},
                                {0.004, "0%"},
                                {0.126, "13%"},
                                {0.025, "2%"} /* halves go to even */});
}

TEST(ValueTexts, ToneIsSignedWithABareZero)
{
    // The sign depends on the rounded number. Both 0.004 and -0.004 round to 0, so they show
    // neither a sign nor a percent sign.
    expectTexts(toneText, {{0.0, "0"},
                           {0.25, "+25%"},
                           {-1.0, "-100%"},
                           {1.0, "+100%"},
                           {-0.01, "-1%"},
                           {0.004, "0"},
                           {-0.004, "0"}});
}

TEST(ValueTexts, TuneShowsWholeCentsWithoutTrailingZeros)
{
    // Rounding to cents comes before the zeros are dropped: 2.999 becomes 3.00 and then +3, while
    // 7.05 keeps its inner zero. Unlike the percentages, the half in 0.105 goes up, to 0.11.
    expectTexts(tuneText, {{0.0, "0 st"},
                           {3.0, "+3 st"},
                           {-12.0, "-12 st"},
                           {1.5, "+1.5 st"},
                           {0.004, "0 st"},
                           {-0.004, "0 st"},
                           {-0.25, "-0.25 st"},
                           {7.05, "+7.05 st"},
                           {0.01, "+0.01 st"},
                           {-3.47, "-3.47 st"},
                           {12.0, "+12 st"},
                           {2.999, "+3 st"},
                           {0.105, "+0.11 st"}});
}

TEST(ValueTexts, OutputShowsOneDecimalAndInfAtTheBottom)
{
    // -59.9 itself still counts as the bottom. The float next to it is tried as well, because a
    // value that has been stored as a float is not exactly -59.9. Positive levels carry no plus
    // sign.
    expectTexts(outputText, {{-60.0, "-INF"},
                             {-59.9, "-INF"},
                             {static_cast<double>(-59.9f), "-INF"},
                             {-59.8, "-59.8 dB"},
                             {0.0, "0.0 dB"},
                             {12.0, "12.0 dB"},
                             {-12.0, "-12.0 dB"},
                             {3.26, "3.3 dB"}});
}

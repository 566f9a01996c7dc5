/*
 * Checks the note names, display text and transposition of KeyResult. Valid inputs come from
 * validKey, which fills the fields by hand, while a default-constructed KeyResult serves as the
 * invalid case. Note and frequency are passed separately, so each test has to keep the two in
 * agreement itself.
 */
#include "engine/KeyResult.h"

#include <gtest/gtest.h>

namespace
{
KeyResult validKey(int note, double hz, bool approx = false)
{
    KeyResult key;
    key.valid = true;
    key.note = note;
    key.hz = hz;
    key.cents = 3.0f;
    key.glide = 7.5f;
    key.settled = approx ? 0.5f : 0.1f;
    key.approx = approx;
    return key;
}
} // namespace

TEST(KeyResultTest, NoteNamesUseSharpsAndMidiOctaves)
{
    struct Case
    {
        int note;
        const char* name;
    };
    // 200 and -5 lie outside the MIDI range and take the names of its nearest ends, 127 and 0.
    const Case cases[] = {{0, "C-1"},  {33, "A1"},  {34, "A#1"}, {36, "C2"}, {69, "A4"},
                          {70, "A#4"}, {127, "G9"}, {200, "G9"}, {-5, "C-1"}};
    for (const auto& c : cases)
        EXPECT_EQ(validKey(c.note, 55.0).noteName(), c.name) << c.note;
    EXPECT_EQ(KeyResult().noteName(), "");
}

TEST(KeyResultTest, DisplayStringsMarkApproximateNotes)
{
    EXPECT_EQ(KeyResult().toDisplayString(), "--");
    EXPECT_EQ(validKey(33, 55.0).toDisplayString(), "A1");
    EXPECT_EQ(validKey(33, 55.0, true).toDisplayString(), "~A1");
}

TEST(KeyResultTest, TranspositionMovesPitchNoteAndCents)
{
    const auto a1 = validKey(33, 55.0, true);
    const auto up = a1.transposed(12.0f);
    EXPECT_TRUE(up.valid);
    EXPECT_NEAR(up.hz, 110.0, 1.0e-9);
    EXPECT_EQ(up.note, 45);
    EXPECT_EQ(up.noteName(), "A2");
    // Cents are worked out from the new frequency: 110 Hz is exactly A2, so the 3 set by validKey
    // is gone.
    EXPECT_NEAR(up.cents, 0.0f, 1.0e-3f);
    EXPECT_EQ(up.glide, a1.glide);
    EXPECT_EQ(up.settled, a1.settled);
    EXPECT_TRUE(up.approx);

    // 33 + 0.3 - 2.5 = 30.8 semitones, which rounds to note 31 and leaves -20 cents.
    const auto sharp = validKey(33, 55.0 * std::pow(2.0, 0.3 / 12.0)).transposed(-2.5f);
    EXPECT_EQ(sharp.note, 31);
    EXPECT_NEAR(sharp.cents, -20.0f, 1.0e-3f);

    // A zero shift keeps even the 3 cents that do not match 55 Hz.
    const auto same = a1.transposed(0.0f);
    EXPECT_EQ(same.hz, a1.hz);
    EXPECT_EQ(same.note, a1.note);
    EXPECT_EQ(same.cents, a1.cents);

    // Out of the MIDI range, and invalid results, come back unchanged.
    const auto top = validKey(125, 11175.3);
    // 125 + 12 = 137 is above 127.
    EXPECT_EQ(top.transposed(12.0f).note, 125);
    EXPECT_EQ(top.transposed(12.0f).hz, top.hz);
    EXPECT_FALSE(KeyResult().transposed(5.0f).valid);
    EXPECT_EQ(KeyResult().transposed(5.0f).hz, 0.0);
}

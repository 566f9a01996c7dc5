/*
 * Runs makeKickDisplayName over a table of file names and compares the bytes of each result, so
 * that names which are not UTF-8 are covered too.
 */
#include "engine/KickDisplayName.h"
#include "support/ForeignNames.h"

#include <gtest/gtest.h>

TEST(KickDisplayNameTest, FileNamesBecomeShortUpperCaseNames)
{
    struct Case
    {
        const char* fileName;
        const char* displayName;
    };
    // Several rules meet here. A leading "ORV_" goes, but "ORV" alone stays. Single digits gain a
    // zero, while "007" keeps its length. A first word of letters and digits becomes a prefix, so
    // "K9" gives "K9 - KICK", but "808" has no letters and stays whole. "One shot" is dropped at
    // the end unless nothing would remain.
    const Case cases[] = {
        {"Deep Kick 3.wav", "DEEP KICK 03"},
        {"ORV_Kick_Punchy_12.wav", "KICK PUNCHY 12"},
        {"orv_BD01_Deep_3.wav", "BD01 - DEEP 03"},
        {"BD04_Room.wav", "BD04 - ROOM"},
        {"K9.wav", "K9 - KICK"},
        {"BD01 5.wav", "BD01 - KICK 05"},
        {"Sub Series - Low Boom 7.aif", "SUB SERIES - LOW BOOM 07"},
        {"Mix - Kick - 2.wav", "MIX - KICK 02"},
        {"Deep - One Shot.wav", "DEEP - ONE SHOT"},
        {"Pack_A - Kick.wav", "PACK_A - KICK"},
        {"Pack - ORV_Kick_1.wav", "PACK - KICK 01"},
        {"ORV - Deep_2.wav", "ORV - DEEP 02"},
        {"kick_one_shot.wav", "KICK"},
        {"Kick 5.wav", "KICK 05"},
        {"Kick 007.wav", "KICK 007"},
        {"Kick 0.wav", "KICK 00"},
        {"808.wav", "808"},
        {"ORV_7.wav", "7"},
        {"ORV.wav", "ORV"},
        {"Big  Room__Kick.wav", "BIG ROOM KICK"},
        {"Low.Kick.Alt.wav", "LOW.KICK.ALT"},
        {"Tape - .wav", "TAPE"},
        {"noext", "NOEXT"},
        {".wav", ".wav"},
        {"", ""},
        {"ORV_Kick_Deep_01.wav", "KICK DEEP 01"},
        {"one_shot.wav", "ONE SHOT"},
        {"ORV - .wav", "ORV -"},
        {"- Kick 4.wav", "KICK 04"},
        {"Kick\t9.wav", "KICK 09"},
        {"BD-04 Room.wav", "BD 04 ROOM"},
        // Latin-1, whose stray bytes the framework would cut and upper-case as other characters.
        {"Caf\xe9.wav", "CAF\xef\xbf\xbd"},
        {"caf\xe9 - deep_kick 3.wav", "CAF\xef\xbf\xbd - DEEP KICK 03"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ForeignNames::bytesOf(makeKickDisplayName(ForeignNames::ofBytes(c.fileName))),
                  c.displayName)
            << c.fileName;
}

/*
 * Builds a display name by cutting the file name into an optional prefix, a body and an optional
 * trailing number. The prefix is the text before the first " - ", or else a leading code such as
 * BD04. For example, "orv_BD04_deep_7.wav" becomes "BD04 - DEEP 07".
 */
#include "KickDisplayName.h"

#include "Utf8Text.h"

#include <algorithm>

namespace
{
const char* const prefixSeparator = " - ";
const char* const tokenSeparators = "_- \t";
const char* const initialsToken = "ORV";
const char* const digits = "0123456789";
const char* const letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const char* const genericWords[] = {"kick", "one", "shot", "oneshot"};
const char* const fallbackBody = "KICK";

bool isGeneric(const juce::String& token)
{
    for (const auto* word : genericWords)
        if (token.equalsIgnoreCase(word))
            return true;
    return false;
}

// A run of letters followed by a run of digits and nothing else, such as BD04 or K9.
bool isCode(const juce::String& token)
{
    // "BD04" has two letters, then only digits, and passes. A token of letters alone must be
    // refused here, because the empty rest would count as only digits.
    const int letterRun = token.initialSectionContainingOnly(letters).length();
    if (letterRun == 0 || letterRun == token.length())
        return false;
    return token.substring(letterRun).containsOnly(digits);
}
} // namespace

juce::String makeKickDisplayName(const juce::String& fileName)
{
    // Cut and upper-cased below, which the framework does right only for UTF-8.
    const auto name = Utf8Text::displayable(fileName);
    const int dot = name.lastIndexOf(".");
    const auto base = (dot >= 0 ? name.substring(0, dot) : name).trim();
    // A name such as ".wav" has nothing before its dot and is shown whole.
    if (base.isEmpty())
        return name;

    juce::String prefix;
    auto body = base;
    const int separator = base.indexOf(prefixSeparator);
    if (separator >= 1)
    {
        const auto rest = base.substring(separator + juce::String(prefixSeparator).length()).trim();
        if (rest.isNotEmpty())
        {
            prefix = base.substring(0, separator).trim();
            body = rest;
        }
    }

    juce::StringArray tokens;
    tokens.addTokens(body, tokenSeparators, "");
    tokens.removeEmptyStrings(true);
    if (tokens.isEmpty())
        return base.toUpperCase();

    if (tokens[0].equalsIgnoreCase(initialsToken))
        tokens.remove(0);
    if (tokens.isEmpty())
        return base.toUpperCase();

    juce::String number;
    // A number standing alone stays the body, so "12.wav" gives "12".
    if (tokens.size() >= 2 && tokens[tokens.size() - 1].containsOnly(digits))
    {
        number = tokens[tokens.size() - 1];
        tokens.remove(tokens.size() - 1);
    }

    prefix = prefix.toUpperCase();
    if (prefix.isEmpty() && isCode(tokens[0]))
    {
        prefix = tokens[0].toUpperCase();
        tokens.remove(0);
    }

    auto text = tokens.joinIntoString(" ").toUpperCase().trim();
    // "kick_one_shot" shrinks to "KICK", while "one_shot" stays "ONE SHOT" as it lacks the word.
    const bool allGeneric = std::all_of(tokens.begin(), tokens.end(), isGeneric);
    if (allGeneric && text.containsIgnoreCase(fallbackBody))
        text = fallbackBody;
    // Reached when the code was the only token: "K9.wav" gives "K9 - KICK".
    if (text.isEmpty())
        text = fallbackBody;

    if (number.length() == 1)
        number = "0" + number;

    auto result = prefix.isNotEmpty() ? prefix + prefixSeparator + text : text;
    return number.isNotEmpty() ? result + " " + number : result;
}

// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#include "unicode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <type_traits>

namespace {

// The code units of a text, for a failure's message: "e2 88".
template <class Text>
std::string units(const Text& text)
{
    std::string out;
    for (const auto unit : text) {
        char hex[12];
        std::snprintf(hex, sizeof hex, "%s%x", out.empty() ? "" : " ", unsigned(std::make_unsigned_t<decltype(unit)>(unit)));
        out += hex;
    }
    return out;
}

}  // namespace

TEST(Unicode, Utf8ReadsEveryCharacterAndReplacesEachByteOfWhatIsNone)
{
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        // boundaries of each length
        {"", u""},
        {"\x7f", u"\x7f"},
        {"\xc2\x80", u"\x80"},
        {"\xdf\xbf", u"\x7ff"},
        {"\xe0\xa0\x80", u"\x800"},
        {"\xef\xbf\xbf", u"\xffff"},
        {"\xf0\x90\x80\x80", u"\U00010000"},
        {"\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
        {"-1 \xe2\x88\x92\x32", u"-1 \u22122"},
        // malformed: one U+FFFD for each byte
        {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate is no character
        {"\xed\x9f\xbf", u"\ud7ff"},  // the last before the surrogates is one
        {"\xc0\xaf", u"\uFFFD\uFFFD"},  // overlong
        {"\xe0\x9f\xbf", u"\uFFFD\uFFFD\uFFFD"},  // overlong
        {"\xf0\x8f\xbf\xbf", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // overlong
        {"\xe2\x88", u"\uFFFD\uFFFD"},  // cut short at the end
        {"\xe2\x88" "5", u"\uFFFD\uFFFD" "5"},  // cut short before a character
        {"\x80" "1", u"\uFFFD" "1"},  // a continuation byte alone
        {"\xff\xfe", u"\uFFFD\uFFFD"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(forms::utf16(c.utf8) == c.utf16) << units(c.utf8) << " gave " << units(forms::utf16(c.utf8));
}

TEST(Unicode, Utf16JoinsEachPairAndReplacesALoneSurrogate)
{
    const struct {
        std::u16string utf16;
        std::string utf8;
        std::u32string utf32;
    } cases[] = {
        {u"", "", U""},
        {u"\x7f\x80", "\x7f\xc2\x80", U"\x7f\x80"},
        {u"\x7ff\x800", "\xdf\xbf\xe0\xa0\x80", U"\x7ff\x800"},
        {u"\xffff\U00010000", "\xef\xbf\xbf\xf0\x90\x80\x80", U"\xffff\U00010000"},
        {u"\U0010FFFF", "\xf4\x8f\xbf\xbf", U"\U0010FFFF"},
        {u"1\xd800" u"2", "1\xef\xbf\xbd" "2", U"1\uFFFD2"},  // a high surrogate alone
        {u"1\xdc00", "1\xef\xbf\xbd", U"1\uFFFD"},  // a low surrogate alone
        {u"\xdc00\xd800", "\xef\xbf\xbd\xef\xbf\xbd", U"\uFFFD\uFFFD"},  // a pair the wrong way round
        {u"\xd800\xd800\xdc00", "\xef\xbf\xbd\xf0\x90\x80\x80", U"\uFFFD\U00010000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(forms::utf8(c.utf16), c.utf8) << units(c.utf16);
        EXPECT_TRUE(forms::utf32(c.utf16) == c.utf32) << units(c.utf16) << " gave " << units(forms::utf32(c.utf16));
    }
}

TEST(Unicode, Utf32WritesPairsAndReplacesWhatIsNoCharacter)
{
    const struct {
        std::u32string utf32;
        std::u16string utf16;
    } cases[] = {
        {U"", u""},
        {U"\xffff\U00010000\U0010FFFF", u"\xffff\U00010000\U0010FFFF"},
        {std::u32string{0xd800, 0xdfff}, u"\uFFFD\uFFFD"},  // surrogates are no characters
        {std::u32string{0x110000, '5'}, u"\uFFFD" "5"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(forms::utf16(c.utf32) == c.utf16) << units(c.utf32) << " gave " << units(forms::utf16(c.utf32));
}

// Every character of the Basic Multilingual Plane outside the surrogates,
// and the planes' edges, round-trip through UTF-8 and UTF-32.
TEST(Unicode, EveryCharacterRoundTrips)
{
    std::u16string all;
    for (char32_t c = 0; c < 0x10000; ++c)
        if (c < 0xd800 || c > 0xdfff)
            all += char16_t(c);
    all += u"\U00010000\U0001F600\U000FFFFF\U0010FFFF";
    EXPECT_TRUE(forms::utf16(forms::utf8(all)) == all);
    EXPECT_TRUE(forms::utf16(forms::utf32(all)) == all);
}

// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#include "conversions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

namespace konvert {
namespace {

// The tables below pair these bounds with "2147483647" and "-2147483648", so the tests hold only
// while Value is a signed 32-bit type.
constexpr Value kMin = std::numeric_limits<Value>::min();
constexpr Value kMax = std::numeric_limits<Value>::max();

TEST(StrToInt, AcceptsIntegerTexts)
{
    // "$FFFFFFFF" sets all 32 bits, which read as two's complement is -1. "$0FFFFFFFF" gives the
    // same value although it has nine digits, because a leading zero is not counted towards the
    // eight. "005" is decimal 5: a leading zero does not select another base.
    const struct {
        const char* text;
        Value value;
    } cases[] = {
        // decimal form
        {"0", 0}, {"-0", 0}, {"+5", 5}, {"005", 5}, {"-1", -1},
        // 32-bit bounds and the step before the last digit
        {"2147483647", kMax}, {"-2147483648", kMin}, {"214748364", 214748364},
        {"0000000000002147483647", kMax}, {"-0002147483648", kMin},
        // hexadecimal form: every prefix, 8 significant digits, the sign bit
        {"$7FFF", 32767}, {"x1f", 31}, {"X1F", 31}, {"0x10", 16}, {"0Xff", 255},
        {"$FFFFFFFF", -1}, {"0x80000000", kMin}, {"$0FFFFFFFF", -1}, {"$00000000001", 1},
        // only leading code-32 spaces are skipped
        {" 12", 12}, {"   -5", -5}, {"  $10", 16},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so the text is streamed to tell which row
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(strToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(StrToInt, RejectsEverythingElse)
{
    // The decimal overflow rows fail at different steps. 214748364 * 10 = 2147483640 still fits
    // and only adding the 8 of "2147483648" goes past the bound, while 214748365 * 10 in
    // "2147483650" is past it before the last digit is added. "-$1" and "$-1" show that a sign and
    // a hexadecimal prefix do not combine in either order.
    const char* const cases[] = {
        // beyond the 32-bit bounds
        "2147483648", "-2147483649", "2147483650", "21474836470", "99999999999999999999",
        "$100000000", "0x123456789",
        // empty, signs, prefixes without digits
        "", " ", "-", "+", "--1", "+-1", "-$1", "+0x1", "$", "x", "0x", "0X",
        // stray characters and other white space
        "1-2", "12 ", "1 2", "\t12", "12\n", "1.5", "1e3", "$G", "0x1g", "$-1",
        // digits outside ASCII: Arabic-Indic, full-width
        "\u0661\u0662", "\uFF15", "0x\u0661",
    };
    for (const char* text : cases)
        EXPECT_THROW(strToInt(text), EConvertError) << '"' << text << '"';
}

TEST(StrToInt, MessageQuotesTheTextUnchanged)
{
    using namespace std::string_literals;
    // The s suffix makes these std::string objects that know their length. That matters for the
    // last one: \000 is a complete octal escape, so the text is three characters, "1", a NUL and
    // "2", and a plain C string would end after the "1".
    for (const std::string& text : {""s, "-"s, " 1 "s, "\u0661\u0662"s, "\uFF15"s, "'x'"s, "1\0002"s}) {
        // A try block in place of EXPECT_THROW, because the caught exception's message has to be
        // examined too.
        try {
            strToInt(text);
            // Reached only when strToInt returns. It records a failure without throwing, so the
            // remaining texts are still tried.
            ADD_FAILURE() << '"' << text << "\" was accepted";
        } catch (const EConvertError& e) {
            // Nothing is trimmed or escaped inside the quotes: " 1 " keeps both spaces, and 'x'
            // comes out as ''x'' with doubled quotes.
            EXPECT_EQ(e.message(), "'" + text + "' is not a valid integer value");
        }
    }
}

using Reader = Reading (*)(std::string_view);

// Holding the reader as a function pointer lets one table drive all four readers. The name only
// labels a failure, so it has to be kept in step with the pointer by hand.
struct ReadingCase {
    const char* name;
    Reader read;
    const char* text;
    Reading expected;
};

TEST(Readings, RangesAndLengthsOnBothSides)
{
    // A default-constructed Reading stands for a refused text. It has to differ from a Reading of
    // 0, which is what an empty binary or hex text gives.
    const Reading rejected;
    // Negative values come back as their 16-bit pattern: -32768 + 65536 = 32768 and -1 + 65536 =
    // 65535. "$FFFFFFFF" is therefore accepted by the signed reader, being -1 before the range is
    // checked. For binary and hex the length counts, not the value: seventeen zeros are refused
    // although they amount to 0.
    const ReadingCase cases[] = {
        {"signed", readSigned, "32767", 32767},
        {"signed", readSigned, "32768", rejected},
        {"signed", readSigned, "-32768", 32768},
        {"signed", readSigned, "-32769", rejected},
        {"signed", readSigned, "-1", 65535},
        {"signed", readSigned, "$7FFF", 32767},
        {"signed", readSigned, "$FFFFFFFF", 65535},
        {"signed", readSigned, "2147483647", rejected},
        {"unsigned", readUnsigned, "0", 0},
        {"unsigned", readUnsigned, "-1", rejected},
        {"unsigned", readUnsigned, "65535", 65535},
        {"unsigned", readUnsigned, "65536", rejected},
        {"unsigned", readUnsigned, " 12", 12},
        {"binary", readBinary, "", 0},
        {"binary", readBinary, "1", 1},
        {"binary", readBinary, "1111111111111111", 65535},
        {"binary", readBinary, "0000000000000000", 0},
        {"binary", readBinary, "00000000000000000", rejected},
        {"binary", readBinary, "11111111111111111", rejected},
        {"hex", readHex, "", 0},
        {"hex", readHex, "ff", 255},
        {"hex", readHex, "fFfF", 65535},
        {"hex", readHex, "8000", 32768},
        {"hex", readHex, "00000", rejected},
        {"hex", readHex, "10000", rejected},
        // anything but the field's own digits is refused like an over-long text
        {"binary", readBinary, "2", rejected},
        {"binary", readBinary, "1 0", rejected},
        {"binary", readBinary, "0b1", rejected},
        {"binary", readBinary, "\uFF11", rejected},
        {"hex", readHex, "g", rejected},
        {"hex", readHex, "0x1F", rejected},
        {"hex", readHex, " 1", rejected},
        {"hex", readHex, "-1", rejected},
        {"hex", readHex, "\u0661", rejected},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.read(c.text), c.expected) << c.name << " \"" << c.text << '"';
}

TEST(Readings, DecimalFailuresAreNotRangeRejections)
{
    // The decimal readers fail in two ways that callers must tell apart: a text that is no integer
    // throws, while an integer outside the range returns an empty Reading. An empty text throws
    // here, unlike in binary and hex, where it reads as 0.
    for (Reader read : {readSigned, readUnsigned})
        for (const char* text : {"", "+", "1-2", "12 ", "\uFF15"})
            EXPECT_THROW((void)read(text), EConvertError) << '"' << text << '"';
}

TEST(Renderings, SpotValues)
{
    // 32768 is the first word whose signed and unsigned texts differ, as 32768 - 65536 = -32768.
    // Binary is padded to 16 digits and hex to 4 uppercase ones; the decimal texts are not padded.
    const struct {
        Word word;
        const char* unsignedText;
        const char* signedText;
        const char* binary;
        const char* hex;
    } cases[] = {
        {0, "0", "0", "0000000000000000", "0000"},
        {5, "5", "5", "0000000000000101", "0005"},
        {255, "255", "255", "0000000011111111", "00FF"},
        {32767, "32767", "32767", "0111111111111111", "7FFF"},
        {32768, "32768", "-32768", "1000000000000000", "8000"},
        {65535, "65535", "-1", "1111111111111111", "FFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(renderUnsigned(c.word), c.unsignedText) << c.word;
        EXPECT_EQ(renderSigned(c.word), c.signedText) << c.word;
        EXPECT_EQ(renderBinary(c.word), c.binary) << c.word;
        EXPECT_EQ(renderHex(c.word), c.hex) << c.word;
    }
}

// Every word through every rendering, against printf as the reference, and
// back through the field's own reading.
TEST(Renderings, EveryWordRoundTrips)
{
    // The counter is wider than 16 bits on purpose: a 16-bit one would wrap from 65535 to 0 and
    // the loop would never end.
    for (unsigned w = 0; w <= 0xFFFF; ++w) {
        const auto word = static_cast<Word>(w);
        // The longest text printed here is "-32768", six characters and the terminator.
        char expected[8];
        std::snprintf(expected, sizeof expected, "%04X", w);
        // ASSERT stops at the first wrong word, where EXPECT could report the same mistake tens of
        // thousands of times.
        ASSERT_EQ(renderHex(word), expected) << w;
        // Going through int16_t gives the word its sign, so 65535 prints as -1; the outer cast
        // supplies the int that %d expects.
        std::snprintf(expected, sizeof expected, "%d", static_cast<int>(static_cast<std::int16_t>(word)));
        ASSERT_EQ(renderSigned(word), expected) << w;
        ASSERT_EQ(renderUnsigned(word), std::to_string(w)) << w;
        const std::string binary = renderBinary(word);
        // Parsing the digits back ignores leading zeros, so the padding needs this check of its
        // own.
        ASSERT_EQ(binary.size(), 16u) << w;
        ASSERT_EQ(std::stoul(binary, nullptr, 2), w) << w;

        ASSERT_EQ(readSigned(renderSigned(word)), word) << w;
        ASSERT_EQ(readUnsigned(renderUnsigned(word)), word) << w;
        ASSERT_EQ(readBinary(binary), word) << w;
        ASSERT_EQ(readHex(renderHex(word)), word) << w;
    }
}

}  // namespace
}  // namespace konvert

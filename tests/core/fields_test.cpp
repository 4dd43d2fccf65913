// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#include "fields.h"

#include "conversions.h"
#include "fake_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace konvert {
namespace {

using Log = std::vector<std::string>;

// The expected log is compared whole, so a row fixes the order of the calls and also rules out
// further ones.
struct ExitCase {
    Field field;
    const char* text;
    Log expected;
};

// Labels a failure with the field and its text, such as edHex "ff".
std::string describe(const ExitCase& c) { return FakeWindow::name(c.field) + " \"" + c.text + '"'; }

TEST(LeaveField, RewritesTheOtherThreeInOrder)
{
    // The order of the writes depends on the field left. Leaving a decimal field writes the other
    // decimal field, then binary, then hex; leaving binary or hex writes the unsigned field, then
    // the signed one, then the remaining one. For " 12" the word is 12, so binary gets
    // 0000000000001100 and hex 000C.
    const ExitCase cases[] = {
        {Field::Dekadni, "-1", {"set edNeoDekadni 65535", "set edBinarni 1111111111111111", "set edHex FFFF"}},
        {Field::Dekadni, "-32768", {"set edNeoDekadni 32768", "set edBinarni 1000000000000000", "set edHex 8000"}},
        {Field::Dekadni, "+5", {"set edNeoDekadni 5", "set edBinarni 0000000000000101", "set edHex 0005"}},
        {Field::Dekadni, "$7FFF", {"set edNeoDekadni 32767", "set edBinarni 0111111111111111", "set edHex 7FFF"}},
        {Field::NeoDekadni, "65535", {"set edDekadni -1", "set edBinarni 1111111111111111", "set edHex FFFF"}},
        {Field::NeoDekadni, " 12", {"set edDekadni 12", "set edBinarni 0000000000001100", "set edHex 000C"}},
        {Field::Binarni, "1", {"set edNeoDekadni 1", "set edDekadni 1", "set edHex 0001"}},
        {Field::Binarni, "", {"set edNeoDekadni 0", "set edDekadni 0", "set edHex 0000"}},
        {Field::Binarni, "1111111111111111", {"set edNeoDekadni 65535", "set edDekadni -1", "set edHex FFFF"}},
        {Field::Hex, "ff", {"set edNeoDekadni 255", "set edDekadni 255", "set edBinarni 0000000011111111"}},
        {Field::Hex, "8000", {"set edNeoDekadni 32768", "set edDekadni -32768", "set edBinarni 1000000000000000"}},
        {Field::Hex, "", {"set edNeoDekadni 0", "set edDekadni 0", "set edBinarni 0000000000000000"}},
    };
    for (const auto& c : cases) {
        FakeWindow window;
        // Assigning through operator[] bypasses setText, so the typed text leaves no entry in the
        // log.
        window[c.field] = c.text;
        leaveField(window, c.field);
        EXPECT_EQ(window.log, c.expected) << describe(c);
        EXPECT_EQ(window[c.field], c.text) << describe(c) << ": the field left keeps its text as typed";
    }
}

TEST(LeaveField, RangeRejectionChangesNothingAndGivesTheFocusBack)
{
    // These texts are refused by the field's reader without an exception. 40000 would fit the
    // unsigned field, but it is above 32767, the signed field's upper limit.
    const ExitCase cases[] = {
        // only the signed field tells the user, and before the focus comes back
        {Field::Dekadni, "40000", {"box Prekoracenje", "focus edDekadni", "select edDekadni"}},
        {Field::Dekadni, "-32769", {"box Prekoracenje", "focus edDekadni", "select edDekadni"}},
        {Field::NeoDekadni, "70000", {"focus edNeoDekadni", "select edNeoDekadni"}},
        {Field::NeoDekadni, "-1", {"focus edNeoDekadni", "select edNeoDekadni"}},
        {Field::Binarni, "00000000000000000", {"focus edBinarni", "select edBinarni"}},
        {Field::Binarni, "1 0", {"focus edBinarni", "select edBinarni"}},
        {Field::Hex, "00000", {"focus edHex", "select edHex"}},
        {Field::Hex, "0x1F", {"focus edHex", "select edHex"}},
        {Field::Hex, "g", {"focus edHex", "select edHex"}},
    };
    for (const auto& c : cases) {
        FakeWindow window;
        // Four different texts, so that a write to the wrong field or a swap of two fields shows
        // up in the comparison.
        window.texts = {"1", "2", "3", "4"};
        window[c.field] = c.text;
        // Copied after the typed text is in place, so the comparison also requires the refused
        // text to stay in its field for the user to correct.
        const auto before = window.texts;
        leaveField(window, c.field);
        EXPECT_EQ(window.log, c.expected) << describe(c);
        EXPECT_EQ(window.texts, before) << describe(c);
    }
}

TEST(LeaveField, ConversionFailureLeavesBeforeAnythingHappens)
{
    const ExitCase cases[] = {
        {Field::Dekadni, "", {}},   {Field::Dekadni, "-", {}},    {Field::Dekadni, "5-", {}},
        {Field::NeoDekadni, "", {}}, {Field::NeoDekadni, "12 ", {}}, {Field::NeoDekadni, "\uFF15", {}},
    };
    for (const auto& c : cases) {
        FakeWindow window;
        window[c.field] = c.text;
        const auto before = window.texts;
        // The exception has to leave leaveField itself; if it were handled inside, the next line
        // would record a failure.
        try {
            leaveField(window, c.field);
            ADD_FAILURE() << describe(c) << " did not fail";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), "'" + std::string(c.text) + "' is not a valid integer value") << describe(c);
        }
        // An empty log means that leaveField showed no box and moved no focus before throwing.
        // Telling the user is left to whoever catches the exception.
        EXPECT_EQ(window.log, Log{}) << describe(c);
        EXPECT_EQ(window.texts, before) << describe(c);
    }
}

TEST(PasteCleanUp, KeepsOnlyTheDigitsOfACommonNotation)
{
    // Cleaning removes notation but checks no length: "DEAD BEEF" becomes eight digits, which the
    // hex reader then refuses for being more than four. Letter case is kept, as in "7fff". A
    // prefix and an h suffix together, as in "0xffh", match no single notation, so that text is
    // not touched.
    const struct {
        Field field;
        const char* pasted;
        const char* received;
    } cases[] = {
        // binary: white space around, separators between groups, 0b prefix
        {Field::Binarni, "1111 0000 1010 0101", "1111000010100101"},
        {Field::Binarni, " \t0b1010_0101\n", "10100101"},
        {Field::Binarni, "0B1'0", "10"},
        // hex: 0x, $, # prefixes or an h suffix
        {Field::Hex, "0xFF", "FF"},
        {Field::Hex, "$7f_ff", "7fff"},
        {Field::Hex, "#00ff", "00ff"},
        {Field::Hex, " 1Fh ", "1F"},
        {Field::Hex, "DEAD BEEF", "DEADBEEF"},
        // anything else arrives unchanged, to be refused on exit
        {Field::Binarni, "1 2", "1 2"},
        {Field::Binarni, "0b", "0b"},
        {Field::Binarni, "_101", "_101"},
        {Field::Binarni, "10__01", "10__01"},
        {Field::Binarni, "0x1", "0x1"},
        {Field::Hex, "0x", "0x"},
        {Field::Hex, "$ff h", "$ff h"},
        {Field::Hex, "0xffh", "0xffh"},
        {Field::Hex, "g", "g"},
        {Field::Hex, "\uFF11", "\uFF11"},
        {Field::Hex, "", ""},
        // the decimal fields read spaces and hex forms themselves
        {Field::Dekadni, " $7FFF", " $7FFF"},
        {Field::NeoDekadni, "1 000", "1 000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cleanPastedText(c.field, c.pasted), c.received) << FakeWindow::name(c.field) << " \"" << c.pasted << '"';
}

// The window makes room for a field's rendering bound: every word's
// rendering must lie inside it, and the bound be no looser than needed.
TEST(RenderingBounds, HoldEveryWordsRendering)
{
    for (const Field field : {Field::Dekadni, Field::NeoDekadni, Field::Binarni, Field::Hex}) {
        const RenderingBound bound = renderingBound(field);
        // Gathers the longest rendering and the set of characters that occur, both compared with
        // the bound once all words have been rendered.
        std::size_t longest = 0;
        std::string used;
        for (unsigned word = 0; word <= 0xFFFF; ++word) {
            const std::string text = renderField(field, Word(word));
            longest = std::max(longest, text.size());
            for (const char c : text) {
                // Stops at the first stray character; going on could repeat the failure for
                // thousands of words.
                ASSERT_NE(bound.alphabet.find(c), std::string_view::npos) << FakeWindow::name(field) << " \"" << text << '"';
                if (used.find(c) == std::string::npos)
                    used += c;
            }
        }
        // Equality makes the length exact: 6 for the signed field because of "-32768", 5 for the
        // unsigned one, 16 for binary and 4 for hex.
        EXPECT_EQ(longest, std::size_t(bound.length)) << FakeWindow::name(field);
        // The characters used are distinct and were all found in the alphabet, so equal sizes mean
        // that the alphabet has no superfluous or repeated character. The signed field uses
        // eleven: ten digits and the minus.
        EXPECT_EQ(used.size(), bound.alphabet.size()) << FakeWindow::name(field);
    }
}

TEST(KeyFilters, AcceptOnlyTheFieldsOwnCharacters)
{
    // Backspace is in each set because it reaches the filter as character 8, and refusing it would
    // stop the user from erasing. The decimal sets are narrower than what strToInt reads: "$", "x"
    // and the space cannot be typed, though a pasted " $7FFF" arrives unchanged.
    const struct {
        Field field;
        std::u32string accepted;
    } cases[] = {
        {Field::Dekadni, U"\b+-0123456789"},
        {Field::NeoDekadni, U"\b0123456789"},
        {Field::Binarni, U"\b01"},
        {Field::Hex, U"\b0123456789ABCDEFabcdef"},
    };
    // Every ASCII code (control codes such as Enter, Escape and Ctrl chords
    // included) and a few look-alikes from outside ASCII.
    std::u32string candidates;
    // Starts at 0, which is also the value that marks a discarded key; it must count as refused
    // and stay 0.
    for (char32_t key = 0; key < 128; ++key)
        candidates += key;
    // An Arabic-Indic one, a full-width five and A, a superscript one and the minus sign U+2212. A
    // filter built on Unicode's decimal digit class would let the first two through.
    candidates += U"\u0661\uFF15\uFF21\u00B9\u2212";
    for (const auto& c : cases)
        for (char32_t key : candidates) {
            const bool expected = c.accepted.find(key) != std::u32string::npos;
            // Both functions are held to the same expectation, so the yes-or-no answer and the
            // rewriting filter cannot drift apart.
            EXPECT_EQ(acceptsKey(c.field, key), expected)
                << FakeWindow::name(c.field) << " U+" << std::hex << static_cast<unsigned>(key);
            // filterKey changes its argument in place, so it gets a copy and the original key
            // stays available for the comparison.
            char32_t filtered = key;
            filterKey(c.field, filtered);
            EXPECT_EQ(filtered, expected ? key : 0) << FakeWindow::name(c.field);
        }
}

}  // namespace
}  // namespace konvert

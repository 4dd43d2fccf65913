// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#include "text_items.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace forms {

void PrintTo(const TextRange& r, std::ostream* out) { *out << r.start << ".." << r.end; }

}  // namespace forms

using forms::TextRange;
using forms::TextUnit;

namespace {

struct ItemCase {
    std::u16string text;
    int offset;
    TextUnit unit;
    int step;
    TextRange range;
};

// "😀" is one character of two code units.
const ItemCase itemCases[] = {
    // A word is the run of non-spaces with the spaces after it: "-5" is one.
    {u"-5", 0, TextUnit::Word, 0, {0, 2}},
    {u"-5", 1, TextUnit::Word, 0, {0, 2}},
    {u"-5", 2, TextUnit::Word, 0, {0, 2}},  // at the end: the word the text ends with
    {u"-5", 0, TextUnit::Word, 1, {2, 2}},  // none after the last
    {u"-5", 0, TextUnit::Word, -1, {0, 0}},  // none before the first
    {u"12 34", 1, TextUnit::Word, 0, {0, 3}},
    {u"12 34", 3, TextUnit::Word, 0, {3, 5}},
    {u"12 34", 2, TextUnit::Word, 1, {3, 5}},
    {u"12 34", 4, TextUnit::Word, -1, {0, 3}},
    {u"  7", 0, TextUnit::Word, 0, {0, 3}},  // spaces before the first word belong to it
    {u"1\u00a02", 0, TextUnit::Word, 0, {0, 2}},  // a no-break space is a space
    {u"1\t2", 2, TextUnit::Word, 0, {2, 3}},
    // A character, a surrogate pair included; past the last there is none.
    {u"-5", 0, TextUnit::Character, 0, {0, 1}},
    {u"-5", 1, TextUnit::Character, -1, {0, 1}},
    {u"-5", 1, TextUnit::Character, 1, {2, 2}},
    {u"-5", 2, TextUnit::Character, 0, {2, 2}},
    {u"a\U0001F600b", 1, TextUnit::Character, 0, {1, 3}},
    {u"a\U0001F600b", 1, TextUnit::Character, 1, {3, 4}},
    {u"a\U0001F600b", 3, TextUnit::Character, -1, {1, 3}},
    {u"\xd800x", 0, TextUnit::Character, 0, {0, 1}},  // a lone high surrogate is one
    {u"x\xd800", 1, TextUnit::Character, 0, {1, 2}},
    // The whole line is one item.
    {u"12 34", 3, TextUnit::Whole, 0, {0, 5}},
    {u"12 34", 5, TextUnit::Whole, 0, {0, 5}},
    {u"12 34", 3, TextUnit::Whole, 1, {5, 5}},
    {u"12 34", 3, TextUnit::Whole, -1, {0, 0}},
    // Offsets outside the text are its end.
    {u"12 34", -1, TextUnit::Word, 0, {3, 5}},
    {u"12 34", 99, TextUnit::Word, 0, {3, 5}},
    {u"12 34", -7, TextUnit::Character, -1, {4, 5}},
    // An empty text has no item at all.
    {u"", 0, TextUnit::Word, 0, {0, 0}},
    {u"", 0, TextUnit::Whole, 0, {0, 0}},
    {u"", 0, TextUnit::Character, -1, {0, 0}},
};

TEST(TextItems, TheItemAndItsNeighbours)
{
    for (const ItemCase& c : itemCases) {
        const auto item = forms::textItem(c.text, c.offset, c.unit, c.step);
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " unit " << int(c.unit) << " step " << c.step
                                        << " text of " << c.text.size());
        EXPECT_EQ(item.range, c.range);
        EXPECT_EQ(item.text, std::u16string_view(c.text).substr(std::size_t(c.range.start),
                                                                std::size_t(c.range.end - c.range.start)));
    }
}

struct RangeCase {
    int start, end;
    TextRange range;
};

// In a text of five characters.
const RangeCase rangeCases[] = {
    {1, 3, {1, 3}},
    {3, 1, {1, 3}},  // either order names the same characters
    {0, -1, {0, 5}},  // -1 ends at the end
    {2, -1, {2, 5}},
    {-4, 9, {0, 5}},
    {3, -2, {0, 3}},  // any other negative end is the start of the text
    {9, 9, {5, 5}},
    {5, 5, {5, 5}},
};

TEST(TextItems, RangesAreInsideAndInOrder)
{
    for (const RangeCase& c : rangeCases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        EXPECT_EQ(forms::rangeInside(c.start, c.end, 5), c.range);
    }
    EXPECT_EQ(forms::offsetInside(-1, 5), 0);
    EXPECT_EQ(forms::offsetInside(6, 5), 5);
    EXPECT_EQ(forms::offsetInside(2, 5), 2);
    EXPECT_EQ(forms::endInside(-1, 5), 5);
    EXPECT_EQ(forms::endInside(-2, 5), 0);
    EXPECT_EQ(forms::endInside(0, 0), 0);
}

}  // namespace

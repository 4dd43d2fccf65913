// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#include "text_items.h"

#include "unicode.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace forms {

namespace {

// A white space in Unicode: the controls from tab to carriage return, the
// next-line control and every space, line and paragraph separator.
bool isSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f ||
           c == 0x3000;
}

}  // namespace

int offsetInside(int offset, int count) { return std::clamp(offset, 0, count); }

int endInside(int end, int count) { return end == -1 ? count : offsetInside(end, count); }

TextRange rangeInside(int start, int end, int count)
{
    start = offsetInside(start, count);
    end = endInside(end, count);
    return start <= end ? TextRange{start, end} : TextRange{end, start};
}

TextItem textItem(std::u16string_view text, int offset, TextUnit unit, int step)
{
    const int count = int(text.size());
    offset = offset < 0 ? count : std::min(offset, count);
    const auto at = [&](int i) { return text[std::size_t(i)]; };
    const auto next = [&](int from) {  // where the item that starts at `from` ends
        switch (unit) {
        case TextUnit::Character:
            return from + (isPairAt(text, std::size_t(from)) ? 2 : 1);
        case TextUnit::Word: {
            int to = from;
            while (to < count && isSpace(at(to)))
                ++to;
            while (to < count && !isSpace(at(to)))
                ++to;
            while (to < count && isSpace(at(to)))
                ++to;
            return to;
        }
        case TextUnit::Whole:
            break;
        }
        return count;
    };
    // The items in order, each from where the one before ended; the text of
    // an edit is short, so a walk from its start costs nothing.
    std::vector<TextRange> items;
    for (int from = 0; from < count; from = items.back().end)
        items.push_back({from, next(from)});
    auto found = std::find_if(items.begin(), items.end(), [&](const TextRange& i) { return offset < i.end; });
    if (found == items.end() && unit != TextUnit::Character && !items.empty())
        found = items.end() - 1;  // at the end of the text: the item the text ends with
    const auto index = (found - items.begin()) + step;
    if (index < 0 || index >= std::ssize(items)) {
        const int end = index < 0 ? 0 : count;
        return {{end, end}, {}};
    }
    const TextRange range = items[std::size_t(index)];
    return {range, text.substr(std::size_t(range.start), std::size_t(range.end - range.start))};
}

}  // namespace forms

// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// What a screen reader reads of an edit: its offsets kept inside the text,
// and the items (a character, a word, the whole line) it steps through.
// Offsets count UTF-16 code units, as assistive technology counts them.

#include <cstdint>
#include <string_view>

namespace forms {

struct TextRange {
    int start, end;
    bool operator==(const TextRange&) const = default;
};

// An offset into a text of `count` units, taken inside it.
int offsetInside(int offset, int count);
// The end of a range: -1 is the end of the text; any other offset is taken
// inside it.
int endInside(int end, int count);
// A range inside the text and in order: offsets in either order name the
// same characters, as they do for an erasure.
TextRange rangeInside(int start, int end, int count);

// The item that a screen reader asks for. An edit holds one line: a
// sentence, a line and a paragraph are the whole text.
enum class TextUnit : std::uint8_t { Character, Word, Whole };

struct TextItem {
    TextRange range;
    std::u16string_view text;  // the part of the text that `range` names
};

// The item of `unit` at `offset` (step 0), or the one before (-1) or after
// (1) it. A character is one, a surrogate pair included; a word is a run of
// characters other than spaces with the spaces after it (so "-5" is one
// word, read as a number). An offset before the text or past it is its
// end. Past the last item, or before the first, there is none: an empty
// range at that end.
TextItem textItem(std::u16string_view text, int offset, TextUnit unit, int step);

}  // namespace forms

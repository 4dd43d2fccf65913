// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// Text between the program's UTF-8, the toolkits' UTF-16 and the key
// filter's characters, the same on every port. What is no character (a lone
// surrogate, a byte that starts none or is cut short, an overlong form, a
// surrogate or a value past U+10FFFF written in UTF-8 or UTF-32) becomes
// U+FFFD, one for each unit or byte of it, so a text converted and
// converted back is never longer than it was; a surrogate pair is one
// character.

#include <cstddef>
#include <string>
#include <string_view>

namespace forms {

// The halves of a character past U+FFFF in UTF-16, and the character they
// make together.
constexpr bool isHighSurrogate(char32_t unit) { return unit >= 0xd800 && unit <= 0xdbff; }
constexpr bool isLowSurrogate(char32_t unit) { return unit >= 0xdc00 && unit <= 0xdfff; }
constexpr bool isSurrogate(char32_t unit) { return unit >= 0xd800 && unit <= 0xdfff; }
constexpr char32_t joined(char32_t high, char32_t low) { return 0x10000 + ((high - 0xd800) << 10) + (low - 0xdc00); }
// Whether `text` holds a surrogate pair at `at` (and `at + 1`).
constexpr bool isPairAt(std::u16string_view text, std::size_t at)
{
    return at + 1 < text.size() && isHighSurrogate(text[at]) && isLowSurrogate(text[at + 1]);
}

std::string utf8(std::u16string_view text);
std::u16string utf16(std::string_view text);
std::u32string utf32(std::u16string_view text);
std::u16string utf16(std::u32string_view text);

}  // namespace forms

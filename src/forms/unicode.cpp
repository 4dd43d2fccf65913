// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#include "unicode.h"

namespace forms {
namespace {

// Converts between UTF-8, UTF-16 and UTF-32 one character at a time. Reading UTF-16 goes through
// eachCharacter, and writing it goes through putUtf16, so pairs and replacements are handled in
// one place for each direction. The UTF-8 reader checks its bytes itself before it hands a
// character on.
constexpr char32_t Replacement = 0xfffd;

bool isCharacter(char32_t c) { return c <= 0x10ffff && !isSurrogate(c); }

// Calls `put` with each character of `text`, a pair joined, a lone
// surrogate as U+FFFD.
template <class Put>
void eachCharacter(std::u16string_view text, Put put)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (isPairAt(text, i))
            put(joined(unit, text[++i]));
        else
            put(isSurrogate(unit) ? Replacement : unit);
    }
}

// For U+1F600, 0xf600 remains after taking off 0x10000: its upper bits, 0x3d, give 0xd83d and its
// lower ten, 0x200, give 0xde00.
void putUtf16(std::u16string& out, char32_t c)
{
    if (!isCharacter(c)) {
        out += char16_t(Replacement);
    } else if (c >= 0x10000) {
        out += char16_t(0xd800 + ((c - 0x10000) >> 10));
        out += char16_t(0xdc00 + ((c - 0x10000) & 0x3ff));
    } else {
        out += char16_t(c);
    }
}

}  // namespace

std::string utf8(std::u16string_view text)
{
    std::string out;
    eachCharacter(text, [&out](char32_t c) {
        // The lead byte holds the top bits and the rest follow six at a time: U+20AC becomes e2 82
        // ac. No surrogate arrives here, since eachCharacter has replaced it.
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        } else {
            out += char(0xf0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    });
    return out;
}

std::u16string utf16(std::string_view text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Length 0 marks a byte that starts no character: a continuation byte, c0 and c1 (which
        // could only begin overlong forms), and f5 upwards (past U+10FFFF).
        const int length = byte < 0x80 ? 1 : byte >= 0xc2 && byte < 0xe0 ? 2 : byte >= 0xe0 && byte < 0xf0 ? 3 : byte >= 0xf0 && byte < 0xf5 ? 4 : 0;
        char32_t c = length == 1 ? byte : length == 2 ? byte & 0x1f : length == 3 ? byte & 0x0f : byte & 0x07;
        bool whole = length > 0 && i + length <= text.size();
        for (int k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            whole = (next & 0xc0) == 0x80;
            c = (c << 6) | (next & 0x3f);
        }
        constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // `least` is the smallest value that needs each length, so e0 80 80 (value 0) is refused
        // as overlong. Going on by a single byte gives one U+FFFD for each of its three bytes, and
        // a valid character right after a broken one is still read.
        if (!whole || c < least[length] || !isCharacter(c)) {
            out += char16_t(Replacement);
            ++i;
            continue;
        }
        putUtf16(out, c);
        i += length;
    }
    return out;
}

std::u32string utf32(std::u16string_view text)
{
    std::u32string out;
    eachCharacter(text, [&out](char32_t c) { out += c; });
    return out;
}

std::u16string utf16(std::u32string_view text)
{
    std::u16string out;
    for (const char32_t c : text)
        putUtf16(out, c);
    return out;
}

}  // namespace forms

// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#include "keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A typed text readable in a failure: each character as its code.
std::string shown(const std::u32string& text)
{
    std::string out;
    for (const char32_t c : text) {
        if (!out.empty())
            out += ' ';
        // An escape shows as "27", and é followed by a combining acute as "233 769", so two
        // strings that would look alike on screen still differ in a failure.
        out += std::to_string(unsigned(c));
    }
    // The codes are only digits and spaces, so this word can't be mistaken for a typed text.
    return out.empty() ? "nothing" : out;
}

}  // namespace

TEST(ClassicKeys, WhatEachKeyTypes)
{
    using Kind = forms::Key::Kind;
    const struct {
        const char* name;
        Kind kind;
        // With Ctrl held, a character key is judged by this symbol and not by its text. Symbols
        // from A to _ give the symbol less 0x40: [ is 0x5B and types 0x1B. The neighbours @ (0x40)
        // and ` (0x60) type nothing, and neither does É (0xC9), though its low five bits alone
        // would make a tab. Zero stands for a key with no symbol.
        char32_t symbol;
        bool control;
        // Counts only without Ctrl, and then it alone decides: the dead key has the symbol ^ but
        // an empty text, and types nothing.
        const char32_t* text;
        // Read up to its first zero character, so a row can't expect a typed code 0; an empty
        // string means that nothing is typed.
        const char32_t* typed;
    } cases[] = {
        // keys that type the same on every layout
        {"Backspace", Kind::Backspace, 0, false, U"", U"\b"},
        {"Ctrl+Backspace", Kind::Backspace, 0, true, U"", U"\x7f"},
        {"Enter", Kind::Enter, 0, false, U"", U"\r"},
        {"Ctrl+Enter", Kind::Enter, 0, true, U"", U"\n"},
        {"Escape", Kind::Escape, 0, false, U"", U"\x1b"},
        {"Ctrl+Escape", Kind::Escape, 0, true, U"", U"\x1b"},
        {"Delete", Kind::Other, 0, false, U"", U""},
        {"Ctrl+Delete", Kind::Other, 0, true, U"", U""},
        // the keypad: its own character, Ctrl held or not
        {"keypad 5", Kind::Keypad, U'5', false, U"", U"5"},
        {"Ctrl+keypad 5", Kind::Keypad, U'5', true, U"", U"5"},
        {"Ctrl+keypad /", Kind::Keypad, U'/', true, U"", U"/"},
        {"Ctrl+keypad decimal, a comma on the layout", Kind::Keypad, U',', true, U"", U","},
        // Ctrl and a character key: its control code, or nothing
        {"Ctrl+A", Kind::Character, U'A', true, U"a", U"\x01"},
        {"Ctrl+H", Kind::Character, U'H', true, U"h", U"\b"},
        {"Ctrl+Z", Kind::Character, U'Z', true, U"z", U"\x1a"},
        {"Ctrl+[", Kind::Character, U'[', true, U"[", U"\x1b"},
        {"Ctrl+\\", Kind::Character, U'\\', true, U"\\", U"\x1c"},
        {"Ctrl+]", Kind::Character, U']', true, U"]", U"\x1d"},
        {"Ctrl+^", Kind::Character, U'^', true, U"^", U"\x1e"},
        {"Ctrl+_", Kind::Character, U'_', true, U"_", U"\x1f"},
        {"Ctrl+@, next to the letters", Kind::Character, U'@', true, U"@", U""},
        {"Ctrl+`, next to _", Kind::Character, U'`', true, U"`", U""},
        {"Ctrl+5", Kind::Character, U'5', true, U"5", U""},
        {"Ctrl+é", Kind::Character, U'\u00c9', true, U"\u00e9", U""},
        {"Ctrl and a key with no symbol", Kind::Character, 0, true, U"\u0459", U""},
        // without Ctrl: what the layout types
        {"a", Kind::Character, U'A', false, U"a", U"a"},
        {"Shift+a", Kind::Character, U'A', false, U"A", U"A"},
        {"a Cyrillic letter", Kind::Character, 0, false, U"\u0459", U"\u0459"},
        {"a dead key", Kind::Character, U'^', false, U"", U""},
        {"a key that types two characters", Kind::Character, 0, false, U"\u00e9\u0301", U"\u00e9\u0301"},
    };
    // The braces fill forms::Key by position: kind, symbol, control, text. Both sides go through
    // shown(), so a mismatch prints codes, and the row's name tells which key failed.
    for (const auto& c : cases)
        EXPECT_EQ(shown(forms::classicTyping({c.kind, c.symbol, c.control, c.text})), shown(c.typed)) << c.name;
}

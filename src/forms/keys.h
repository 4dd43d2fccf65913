// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// The classic key map: the characters a key press types into a field, as a
// classic desktop delivers them to a key filter. Each port names its own key
// codes as a Key; the map is the same for all of them.

#include <cstdint>
#include <string>

namespace forms {

// A key press, named apart from any toolkit.
struct Key {
    enum class Kind : std::uint8_t {
        Character,  // a key that types by the keyboard layout
        Keypad,     // a keypad key with NumLock on
        Backspace,
        Enter,      // the keypad's Enter too
        Escape,
        Other,      // a key that only edits or moves: Delete, arrows, Insert, F1 …
    };
    Kind kind = Kind::Other;
    // Character: the key's symbol as shortcuts name it ('A' to 'Z' for the
    // letters, '[' and the like), 0 when it has none; Keypad: the character
    // on the key.
    char32_t symbol = 0;
    bool control = false;  // Ctrl is held, and Alt is not (Ctrl+Alt is AltGr)
    std::u32string text;   // Character: what the layout types for it
};

// What `key` types: Backspace 8 and Ctrl+Backspace 127; Enter 13 and
// Ctrl+Enter 10; Escape 27; a keypad key its own character, Ctrl held or
// not. With Ctrl, a character key types the control code of its symbol
// (Ctrl+A to Ctrl+Z 1 to 26, Ctrl+[ \ ] ^ _ 27 to 31) or nothing (Ctrl+digits
// and the like); without, what the layout types. A key that only edits or
// moves types nothing.
std::u32string classicTyping(const Key& key);

}  // namespace forms

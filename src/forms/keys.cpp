// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#include "keys.h"

namespace forms {

// Turns a key press into the text it types: kinds with a fixed answer return from the switch, and
// only a character key goes on to the Ctrl rules below it.
std::u32string classicTyping(const Key& key)
{
    switch (key.kind) {
    case Key::Kind::Backspace:
        return key.control ? U"\x7f" : U"\b";
    case Key::Kind::Enter:
        return key.control ? U"\n" : U"\r";
    case Key::Kind::Escape:
        return U"\x1b";
    case Key::Kind::Keypad:
        // A symbol of 0 gives empty text, not a string holding one NUL.
        return key.symbol ? std::u32string(1, key.symbol) : std::u32string();
    case Key::Kind::Other:
        return {};
    case Key::Kind::Character:
        break;
    }
    if (!key.control)
        return key.text;
    if (key.symbol >= U'A' && key.symbol <= U'Z')
        return std::u32string(1, key.symbol - U'A' + 1);
    // These five are consecutive code points, so '\' is one past '[' and types 0x1c.
    if (key.symbol >= U'[' && key.symbol <= U'_')  // [ \ ] ^ _
        return std::u32string(1, key.symbol - U'[' + 0x1b);
    return {};
}

}  // namespace forms

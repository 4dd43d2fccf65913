// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#include "fields.h"

#include "conversions.h"

#include <initializer_list>
#include <optional>

namespace konvert {

// Passes the matching reading's result, or its exception, on unchanged. The last case breaks to
// the final return, so every path returns a value, while a switch without a default still lets a
// compiler warn about an enumerator left out.
Reading readField(Field field, std::string_view text)
{
    switch (field) {
    case Field::Dekadni:
        return readSigned(text);
    case Field::NeoDekadni:
        return readUnsigned(text);
    case Field::Binarni:
        return readBinary(text);
    case Field::Hex:
        break;
    }
    return readHex(text);
}

std::string renderField(Field field, Word word)
{
    switch (field) {
    case Field::Dekadni:
        return renderSigned(word);
    case Field::NeoDekadni:
        return renderUnsigned(word);
    case Field::Binarni:
        return renderBinary(word);
    case Field::Hex:
        break;
    }
    return renderHex(word);
}

// The lengths follow from the 16-bit word: "-32768" takes 6 characters, "65535" takes 5, binary 16
// digits and hex 4. The alphabets are views of string literals, so they stay valid for the whole
// run. A change to a rendering must be matched here.
RenderingBound renderingBound(Field field)
{
    switch (field) {
    case Field::Dekadni:
        return {"-0123456789", 6};
    case Field::NeoDekadni:
        return {"0123456789", 5};
    case Field::Binarni:
        return {"01", 16};
    case Field::Hex:
        break;
    }
    return {"0123456789ABCDEF", 4};
}

void leaveField(FieldWindow& window, Field field)
{
    // Reading comes before any write, so an exception from a decimal field leaves the window
    // untouched. For example, "FFFF" left in the hex field reads as 65535, which the loop below
    // writes as "65535", "-1" and sixteen ones.
    const Reading word = readField(field, window.text(field));
    if (!word) {
        // The box comes first: focus and selection are set once it is gone.
        if (field == Field::Dekadni)
            window.showMessage(overflowMessage);
        window.setFocus(field);
        window.selectAll(field);
        return;
    }
    // The unsigned field is written first unless it was left; then the signed
    // one, binary and hex, each in that order and never the field left.
    constexpr Field order[] = {Field::NeoDekadni, Field::Dekadni, Field::Binarni, Field::Hex};
    for (Field other : order)
        if (other != field)
            window.setText(other, renderField(other, *word));
}

namespace {

// Spelled out rather than taken from std::isspace, whose answer depends on the locale and which
// must not be given a negative char, as a UTF-8 byte can be.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool removePrefix(std::string_view& s, std::initializer_list<std::string_view> prefixes)
{
    for (std::string_view prefix : prefixes)
        if (s.starts_with(prefix)) {
            s.remove_prefix(prefix.size());
            return true;
        }
    return false;
}

// The digits of `s` when it is digit groups with single separators between
// them, or nothing.
std::optional<std::string> digitGroups(std::string_view s, bool (*isDigit)(char))
{
    std::string digits;
    bool afterSeparator = true;  // no separator may lead
    for (char c : s) {
        if (isDigit(c)) {
            digits += c;
            afterSeparator = false;
        } else if ((c == ' ' || c == '_' || c == '\'') && !afterSeparator) {
            afterSeparator = true;
        } else {
            return std::nullopt;
        }
    }
    // "12_" ends with the flag set and is refused, as is a text without digits; "1__2" already
    // failed at its second separator.
    if (digits.empty() || afterSeparator)
        return std::nullopt;
    return digits;
}

}  // namespace

std::string cleanPastedText(Field field, std::string_view text)
{
    std::string_view s = text;
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    std::optional<std::string> digits;
    if (field == Field::Binarni) {
        removePrefix(s, {"0b", "0B"});
        digits = digitGroups(s, [](char c) { return c == '0' || c == '1'; });
    } else if (field == Field::Hex) {
        // The suffix is considered only when no prefix was removed, so "0x1Fh" keeps its "h",
        // fails as digits and is returned whole, while "1Fh" gives "1F".
        if (!removePrefix(s, {"0x", "0X", "$", "#"}) && (s.ends_with('h') || s.ends_with('H')))
            s.remove_suffix(1);
        digits = digitGroups(s, [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        });
    }
    // Falls back to the original text, not the trimmed view, so an unrecognised paste keeps its
    // spaces and prefix.
    return digits ? *digits : std::string(text);
}

bool acceptsKey(Field field, char32_t key)
{
    if (key == U'\b')
        return true;
    const bool digit = key >= U'0' && key <= U'9';
    switch (field) {
    case Field::Dekadni:
        return digit || key == U'+' || key == U'-';
    case Field::NeoDekadni:
        return digit;
    case Field::Binarni:
        return key == U'0' || key == U'1';
    case Field::Hex:
        return digit || (key >= U'A' && key <= U'F') || (key >= U'a' && key <= U'f');
    }
    return false;
}

}  // namespace konvert

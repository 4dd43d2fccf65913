// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#include "conversions.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace konvert {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of an ASCII hex digit, or -1.
int hexDigit(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

[[noreturn]] void notAnInteger(std::string_view text)
{
    std::string message;
    message.reserve(text.size() + 32);
    message.append("'").append(text).append("' is not a valid integer value");
    throw EConvertError(message);
}

// Length of the hexadecimal prefix that `s` starts with, or 0.
std::size_t hexPrefixLength(std::string_view s)
{
    if (s.starts_with('$') || s.starts_with('x') || s.starts_with('X'))
        return 1;
    if (s.starts_with("0x") || s.starts_with("0X"))
        return 2;
    return 0;
}

// Reads the digits of the hexadecimal form as a 32-bit pattern.
std::optional<Value> hexPattern(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    std::uint32_t pattern = 0;
    for (char c : digits) {
        const int d = hexDigit(c);
        if (d < 0 || pattern > 0x0FFFFFFFu)  // a ninth significant digit would shift bits out
            return std::nullopt;
        pattern = pattern * 16 + static_cast<std::uint32_t>(d);
    }
    return static_cast<Value>(pattern);
}

// Reads an optionally signed decimal number within the signed 32-bit range.
std::optional<Value> decimal(std::string_view s)
{
    bool negative = false;
    if (s.starts_with('+') || s.starts_with('-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return std::nullopt;
    std::uint32_t magnitude = 0;
    for (char c : s) {
        if (!isDigit(c) || magnitude > 214748364u)  // ten times more would not fit
            return std::nullopt;
        magnitude = magnitude * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (negative) {
        if (magnitude > 2147483648u)
            return std::nullopt;
        return static_cast<Value>(0u - magnitude);
    }
    if (magnitude > 2147483647u)
        return std::nullopt;
    return static_cast<Value>(magnitude);
}

// Folds digits of the given radix (2 or 16) into a word, or rejects the text
// when it is longer than maxDigits or holds anything else.
Reading digits(std::string_view text, std::size_t maxDigits, int radix)
{
    if (text.size() > maxDigits)
        return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        const int d = hexDigit(c);
        if (d < 0 || d >= radix)
            return std::nullopt;
        value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
    }
    return static_cast<Word>(value);
}

std::string decimalText(int number)
{
    std::array<char, 12> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number).ptr;
    return {buffer.data(), end};
}

}  // namespace

Value strToInt(std::string_view text)
{
    std::string_view s = text;
    s.remove_prefix(std::min(s.find_first_not_of(' '), s.size()));
    const std::size_t prefix = hexPrefixLength(s);
    // "0x1" is hexadecimal; "0" followed by anything else is decimal.
    const std::optional<Value> value = prefix ? hexPattern(s.substr(prefix)) : decimal(s);
    if (!value)
        notAnInteger(text);
    return *value;
}

Reading readSigned(std::string_view text)
{
    const Value value = strToInt(text);
    if (value < -32768 || value > 32767)
        return std::nullopt;
    return static_cast<Word>(value & 0xFFFF);
}

Reading readUnsigned(std::string_view text)
{
    const Value value = strToInt(text);
    if (value < 0 || value > 65535)
        return std::nullopt;
    return static_cast<Word>(value);
}

Reading readBinary(std::string_view text) { return digits(text, 16, 2); }

Reading readHex(std::string_view text) { return digits(text, 4, 16); }

std::string renderUnsigned(Word word) { return decimalText(word); }

std::string renderSigned(Word word) { return decimalText(word > 32767 ? word - 65536 : word); }

std::string renderBinary(Word word)
{
    std::string text(16, '0');
    for (int bit = 0; bit < 16; ++bit)
        if (word & (1u << bit))
            text[15 - bit] = '1';
    return text;
}

std::string renderHex(Word word)
{
    static constexpr char digitsOf[] = "0123456789ABCDEF";
    std::string text(4, '0');
    for (int nibble = 0; nibble < 4; ++nibble)
        text[3 - nibble] = digitsOf[(word >> (4 * nibble)) & 0xF];
    return text;
}

}  // namespace konvert

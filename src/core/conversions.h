// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// Readings turn a field's text into the 16-bit word it stands for; renderings
// turn a word back into a field's canonical text. All of them are pure.
//
// Texts are UTF-8. Only ASCII characters are ever digits, signs, prefixes or
// spaces, so a text holding anything else is not a number in any field.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace konvert {

// The failure of the integer text conversion. Its message is exactly
// "'<text>' is not a valid integer value", with the text as it was given;
// message() holds all of it, while what() stops at a NUL the text may hold.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const std::string& message)
        : std::runtime_error(message), message_(std::make_shared<const std::string>(message))
    {
    }
    const std::string& message() const noexcept { return *message_; }

private:
    std::shared_ptr<const std::string> message_;  // shared, so copying cannot throw
};

using Value = std::int32_t;
using Word = std::uint16_t;

// The result of a reading: the word, or no value at all when the text does not
// fit the field (a range rejection).
using Reading = std::optional<Word>;

// The integer text conversion behind both decimal fields. Accepts leading
// spaces (code 32 only), then either an optional "+"/"-" and decimal digits,
// or, without a sign, a "$", "x", "X", "0x" or "0X" prefix and hex digits
// taken as a 32-bit pattern ("$FFFFFFFF" is -1). Nothing may follow the last
// digit. Anything else, and any number outside the signed 32-bit range,
// throws EConvertError; overflow is detected before the arithmetic.
Value strToInt(std::string_view text);

// Decimal readings: throw EConvertError for a text that is not an integer,
// return a range rejection for one outside -32768..32767 or 0..65535.
[[nodiscard]] Reading readSigned(std::string_view text);
[[nodiscard]] Reading readUnsigned(std::string_view text);

// Binary and hex readings never throw. A text longer than 16 (binary) or
// 4 (hex) characters, or holding anything but the field's own digits, is a
// range rejection. An empty text reads as 0; hex letters may be of either case.
[[nodiscard]] Reading readBinary(std::string_view text);
[[nodiscard]] Reading readHex(std::string_view text);

std::string renderUnsigned(Word word);  // "0".."65535"
std::string renderSigned(Word word);    // "-32768".."32767"
std::string renderBinary(Word word);    // 16 digits, bit 15 first
std::string renderHex(Word word);       // 4 upper-case digits

}  // namespace konvert

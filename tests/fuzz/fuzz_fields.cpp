// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

// Any text through every reading and through the exit of any field, checking
// what must hold whatever the input:
// - the decimal conversion agrees with std::from_chars on the same grammar;
// - binary and hex readings never throw, and every word read renders and
//   reads back to itself;
// - leaving a field either rewrites the three others with canonical texts of
//   one word, or refuses (nothing changed, focus back, text selected), or
//   fails with exactly the conversion message (nothing changed, no focus).

#include "conversions.h"
#include "fake_window.h"
#include "fields.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

using namespace konvert;

namespace {

void require(bool condition, const char* what, const std::string& text)
{
    if (condition)
        return;
    std::fprintf(stderr, "violated: %s, for a text of %zu bytes\n", what, text.size());
    std::abort();
}

// The integer text grammar, written again with std::from_chars.
std::optional<Value> referenceStrToInt(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    std::size_t prefix = 0;
    if (s.starts_with('$') || s.starts_with('x') || s.starts_with('X'))
        prefix = 1;
    else if (s.starts_with("0x") || s.starts_with("0X"))
        prefix = 2;
    const char* end = s.data() + s.size();
    if (prefix) {
        s.remove_prefix(prefix);
        std::uint32_t pattern = 0;
        if (s.empty() || s.front() == '+' || s.front() == '-')
            return std::nullopt;
        const auto [ptr, ec] = std::from_chars(s.data(), end, pattern, 16);
        if (ec != std::errc() || ptr != end)
            return std::nullopt;
        return static_cast<Value>(pattern);
    }
    if (s.starts_with('+')) {
        s.remove_prefix(1);
        if (s.empty() || s.front() == '-')
            return std::nullopt;
    }
    Value value = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), end, value, 10);
    if (ec != std::errc() || ptr != end || s.empty())
        return std::nullopt;
    return value;
}

std::optional<Value> strToIntOrNothing(const std::string& text)
{
    try {
        return strToInt(text);
    } catch (const EConvertError& e) {
        require(e.message() == "'" + text + "' is not a valid integer value", "conversion message", text);
        return std::nullopt;
    }
}

// The word a field's text stands for, or nothing when it does not read.
Reading wordOf(Field field, const std::string& text)
{
    try {
        return readField(field, text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

void checkReadings(const std::string& text)
{
    const std::optional<Value> value = strToIntOrNothing(text);
    require(value == referenceStrToInt(text), "decimal conversion agrees with from_chars", text);
    for (Reading word : {readBinary(text), readHex(text)}) {
        if (!word)
            continue;
        require(readBinary(renderBinary(*word)) == word && readHex(renderHex(*word)) == word, "round trip", text);
        require(readSigned(renderSigned(*word)) == word && readUnsigned(renderUnsigned(*word)) == word, "round trip",
                text);
    }
}

void checkExit(Field field, const std::string& text)
{
    FakeWindow window;
    window.texts = {"1", "2", "3", "4"};
    window[field] = text;
    const auto before = window.texts;
    try {
        leaveField(window, field);
    } catch (const EConvertError&) {
        require(field == Field::Dekadni || field == Field::NeoDekadni, "only decimal fields fail", text);
        require(window.texts == before && window.log.empty(), "a failure changes nothing", text);
        return;
    }
    require(window[field] == text, "the field left keeps its text", text);
    if (window.texts == before) {
        const std::string name = FakeWindow::name(field);
        std::vector<std::string> expected = {"focus " + name, "select " + name};
        if (field == Field::Dekadni)
            expected.insert(expected.begin(), "box Prekoracenje");
        require(window.log == expected, "a refusal gives the focus back", text);
        return;
    }
    require(window.log.size() == 3, "a success writes three fields", text);
    Reading shown;
    for (Field other : {Field::Dekadni, Field::NeoDekadni, Field::Binarni, Field::Hex}) {
        if (other == field)
            continue;
        const Reading word = wordOf(other, window[other]);
        require(word && renderField(other, *word) == window[other], "canonical texts", text);
        require(!shown || shown == word, "all three show one word", text);
        shown = word;
    }
    require(shown == wordOf(field, text), "the word is the one the field left reads", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto field = static_cast<Field>(data[0] % 4);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    checkReadings(text);
    checkExit(field, text);
    return 0;
}

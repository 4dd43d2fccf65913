// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

// A step of the conversion scenario that every harness drives, as the
// header that CMake makes of conversion_steps.txt gives it (a constant of
// namespace steps for each line, by the step's name). Wide texts, as the
// Windows API reads and writes them.

#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace steps {

// The four fields in their order on the form, then the button.
enum Control : std::size_t { Signed, Unsigned, Binary, Hex, Button, Nowhere };
enum class Leave { Tab, ShiftTab, Click, Not };  // Click: a click on the button
enum class Shows { Nothing, Refusal, Box };     // Refusal: words under the field, no box

struct Step {
    Control field;  // where the text is typed; Nowhere at start
    const wchar_t* typed;  // what takes the place of the field's whole text
    Leave leave;
    std::array<const wchar_t*, 4> texts;  // after the step; nullptr keeps the text before it
    Control focus;  // after the step, any box closed
    Shows shows;
    const wchar_t* words;  // what the refusal or the box says

    // The four texts after the step, those it keeps taken from `before`.
    std::vector<std::wstring> after(const std::vector<std::wstring>& before = {}) const
    {
        std::vector<std::wstring> wanted;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (texts[i])
                wanted.emplace_back(texts[i]);
            else if (i < before.size())
                wanted.push_back(before[i]);
            else
                throw std::logic_error("a step that keeps a text needs the texts before it");
        }
        return wanted;
    }
};

}  // namespace steps

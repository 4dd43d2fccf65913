// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

// The steps' table as CMake makes it into C++: each kind of cell reaches its
// constant, the texts as wide characters, and a text kept from before the
// step is taken from the texts given.

#include "conversion_steps.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using Texts = std::vector<std::wstring>;

TEST(ConversionSteps, EachCellReachesItsConstant)
{
    EXPECT_EQ(steps::start.field, steps::Nowhere);
    EXPECT_EQ(steps::start.leave, steps::Leave::Not);
    EXPECT_EQ(steps::start.after(), (Texts{L"0", L"0", L"0", L"0"}));
    EXPECT_EQ(steps::start.focus, steps::Signed);

    EXPECT_EQ(steps::minus_one.field, steps::Signed);
    EXPECT_EQ(std::wstring(steps::minus_one.typed), L"-1");
    EXPECT_EQ(steps::minus_one.after(), (Texts{L"-1", L"65535", L"1111111111111111", L"FFFF"}));
    EXPECT_EQ(steps::minus_one.shows, steps::Shows::Nothing);

    EXPECT_EQ(steps::five_back.leave, steps::Leave::ShiftTab);
    EXPECT_EQ(steps::hex_by_button.field, steps::Hex);
    EXPECT_EQ(steps::hex_by_button.leave, steps::Leave::Click);
    EXPECT_EQ(steps::hex_by_button.focus, steps::Button);

    // Words past ASCII, read as UTF-8 and made wide.
    EXPECT_EQ(steps::over_unsigned.shows, steps::Shows::Refusal);
    EXPECT_EQ(std::wstring(steps::over_unsigned.words), L"70000 does not fit: Neoznacen dekadni takes 0 \u2026 65535");
    EXPECT_EQ(steps::over_signed.shows, steps::Shows::Box);
    EXPECT_EQ(std::wstring(steps::over_signed.words), L"Prekoracenje");

    // An empty cell is an empty text, not one kept from before.
    EXPECT_EQ(std::wstring(steps::empty_signed.typed), L"");
    EXPECT_EQ(std::wstring(steps::empty_signed.words), L"'' is not a valid integer value.");
    EXPECT_EQ(steps::empty_signed.after({L"7", L"7", L"111", L"0007"}), (Texts{L"", L"7", L"111", L"0007"}));
}

TEST(ConversionSteps, ATextKeptIsTheOneBefore)
{
    const Texts before{L"-1", L"65535", L"1111111111111111", L"FFFF"};
    EXPECT_EQ(steps::over_unsigned.after(before), (Texts{L"-1", L"70000", L"1111111111111111", L"FFFF"}));
    EXPECT_EQ(steps::over_signed.after(before), (Texts{L"40000", L"65535", L"1111111111111111", L"FFFF"}));
    // A conversion takes nothing from before.
    EXPECT_EQ(steps::five_back.after(before), steps::five_back.after());
    EXPECT_THROW(steps::over_unsigned.after(), std::logic_error);
}

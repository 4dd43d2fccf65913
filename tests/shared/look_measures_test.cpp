// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

// The pixel tests' measures on a drawn shot of one field: each finds what
// it measures where both ports' tests look for it, and a fault there (a
// ring pixel missing, a side of the frame faint) shows in its figure.

#include "look_measures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const forms::Colour window{0xEF, 0xEF, 0xEF}, white{0xFF, 0xFF, 0xFF}, frame{0x76, 0x76, 0x76}, blue{0x30, 0x8C, 0xC6},
    black{0, 0, 0}, ringColour{0x00, 0x3C, 0x9E};

// A window 60 by 40 pixels with one field, its frame 1 pixel.
struct Drawn {
    static constexpr int width = 60, height = 40;
    std::vector<forms::Colour> pixels = std::vector<forms::Colour>(width * height, window);
    forms::Colour at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
    void fill(looks::Area a, forms::Colour c)
    {
        for (int y = a.top; y <= a.bottom; ++y)
            for (int x = a.left; x <= a.right; ++x)
                pixels[std::size_t(y * width + x)] = c;
    }
};

const looks::Area field{10, 10, 49, 29};

Drawn fieldDrawn()
{
    Drawn shot;
    shot.fill(field, frame);
    shot.fill({field.left + 1, field.top + 1, field.right - 1, field.bottom - 1}, white);
    return shot;
}

}  // namespace

TEST(LookMeasures, SelectedTextIsReadInTheSelectionClearOfTheCaret)
{
    Drawn shot = fieldDrawn();
    EXPECT_EQ(looks::selectedTextContrast(shot, field, 1), std::nullopt) << "nothing selected";
    shot.fill({14, 14, 40, 25}, blue);
    shot.fill({20, 18, 22, 21}, white);  // the text
    shot.fill({15, 14, 15, 25}, black);  // the caret, just inside the selection's start
    const std::optional<double> measured = looks::selectedTextContrast(shot, field, 1);
    ASSERT_TRUE(measured);
    EXPECT_DOUBLE_EQ(*measured, forms::contrast(white, blue));
}

TEST(LookMeasures, TheFrameIsItsFaintestSide)
{
    Drawn shot = fieldDrawn();
    EXPECT_DOUBLE_EQ(looks::frameContrast(shot, field, 4, 1), std::min(forms::contrast(frame, window), forms::contrast(frame, white)));
    const forms::Colour faint{0xE0, 0xE0, 0xE0};
    shot.fill({field.middleX(), field.bottom, field.middleX(), field.bottom}, faint);
    EXPECT_DOUBLE_EQ(looks::frameContrast(shot, field, 4, 1), forms::contrast(faint, window));
}

TEST(LookMeasures, TheRingIsEachOfItsPixels)
{
    const Drawn unfocused = fieldDrawn();
    Drawn focused = unfocused;
    focused.fill({field.left - 2, field.top - 2, field.right + 2, field.bottom + 2}, ringColour);
    focused.fill(field, frame);
    focused.fill({field.left + 1, field.top + 1, field.right - 1, field.bottom - 1}, white);
    EXPECT_DOUBLE_EQ(looks::ringContrast(focused, unfocused, field, 2), forms::contrast(ringColour, window));
    focused.fill({field.middleX(), field.bottom + 2, field.middleX(), field.bottom + 2}, window);  // its outer pixel below missing
    EXPECT_DOUBLE_EQ(looks::ringContrast(focused, unfocused, field, 2), 1);
    EXPECT_DOUBLE_EQ(looks::ringContrast(focused, unfocused, field, 1), forms::contrast(ringColour, window));
}

TEST(LookMeasures, TextIsItsMostContrastingPixel)
{
    Drawn shot = fieldDrawn();
    const looks::Area inside{field.left + 4, field.top + 4, field.right - 8, field.bottom - 4};
    EXPECT_DOUBLE_EQ(looks::textContrast(shot, inside, white), 1) << "no text";
    shot.fill({20, 18, 21, 21}, frame);
    shot.fill({24, 18, 25, 21}, black);
    EXPECT_DOUBLE_EQ(looks::textContrast(shot, inside, looks::backgroundOf(shot, field, 1)), forms::contrast(black, white));
}

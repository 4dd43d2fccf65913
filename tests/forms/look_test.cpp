// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#include "look.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

using forms::Colour;

namespace {

std::string hex(Colour c)
{
    // Room for the # sign, six digits and the closing zero: {0x30, 0x8C, 0xC6} gives "#308CC6".
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.red, c.green, c.blue);
    return text;
}

// How far `c` is from `from`: the largest change of a channel.
int change(Colour from, Colour c)
{
    // The channels aren't summed: from {0x30, 0x8C, 0xC6} to black is 198, the change of blue
    // alone. The search for a nearer colour below measures distance this way.
    return std::max({std::abs(from.red - c.red), std::abs(from.green - c.green), std::abs(from.blue - c.blue)});
}

}  // namespace

TEST(Contrast, AsWcagComputesIt)
{
    // The ratio is (lighter luminance + 0.05) / (darker luminance + 0.05), so black and white give
    // 1.05 / 0.05 = 21, the most there can be, and a colour on itself gives 1. The rows are
    // rounded to two decimals, hence the tolerance of 0.005 below.
    const struct {
        Colour a, b;
        double ratio;
    } cases[] = {
        {{0, 0, 0}, {255, 255, 255}, 21},
        {{255, 255, 255}, {0, 0, 0}, 21},  // in either order
        {{0x77, 0x77, 0x77}, {255, 255, 255}, 4.48},
        {{0xAB, 0xAB, 0xAB}, {0xEF, 0xEF, 0xEF}, 2.00},  // a field's frame in Qt's light look
        {{255, 255, 255}, {0x30, 0x8C, 0xC6}, 3.69},     // Qt's selection
        {{255, 255, 255}, {0x30, 0x96, 0xFA}, 3.06},     // Wine's
        {{0x40, 0x80, 0xC0}, {0x40, 0x80, 0xC0}, 1},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(forms::contrast(c.a, c.b), c.ratio, 0.005) << hex(c.a) << " on " << hex(c.b);
}

// The colour that has the ratio is the nearest one: one step less toward
// black or white falls short. What has it already stays.
TEST(Contrasting, TheLeastChangeThatReachesTheRatio)
{
    const struct {
        Colour colour;
        // The result must have the ratio against each of these at once, as a frame does that lies
        // between a window and a field.
        std::initializer_list<Colour> against;
        double ratio;
    } cases[] = {
        {{0x30, 0x8C, 0xC6}, {{255, 255, 255}}, 4.5},                 // darker, to carry white text
        {{0x15, 0x53, 0x9E}, {{0x35, 0x35, 0x35}}, 3},                // lighter, on a dark window
        {{0xAB, 0xAB, 0xAB}, {{0xEF, 0xEF, 0xEF}, {255, 255, 255}}, 3},
        {{0x80, 0x80, 0x80}, {{0x20, 0x20, 0x20}, {0x30, 0x30, 0x30}}, 3},
        {{0x60, 0x60, 0x60}, {{0x58, 0x58, 0x58}}, 3},  // closer to black: white is nearer
        {{0, 0, 0}, {{255, 255, 255}}, 4.5},            // has it already
        {{0x1A, 0xEB, 0xFF}, {{0, 0, 0}}, 4.5},
    };
    for (const auto& c : cases) {
        const Colour got = forms::contrasting(c.colour, c.against, c.ratio);
        for (const Colour other : c.against)
            EXPECT_GE(forms::contrast(got, other), c.ratio) << hex(c.colour) << " gave " << hex(got) << " on " << hex(other);
        // Reaching the ratio isn't enough: plain black would also pass the check above for 0xAB on
        // 0xEF and white. So the test searches for itself and fails if a smaller change would have
        // done.
        bool nearerReaches = false;
        // Both ends are tried, as the closer one may not do: from 0x60 on 0x58, even full black
        // has only about 2.95:1, short of the 3 asked for, so the answer lies toward white.
        for (const Colour end : {Colour{0, 0, 0}, Colour{255, 255, 255}})
            for (int step = 0; step < 256; ++step) {
                // Step 0 is the colour itself and step 255 the end. At step 51 toward black, 0x30
                // (48) becomes 48 - 9.6, rounded to 38. A channel moves by at most one level a
                // step, so no level is skipped.
                const auto mix = [step](int a, int b) { return std::uint8_t(std::lround(a + (b - a) * step / 255.0)); };
                const Colour nearer{mix(c.colour.red, end.red), mix(c.colour.green, end.green), mix(c.colour.blue, end.blue)};
                // The change never shrinks as the steps go on, so nothing later on this way can be
                // nearer, and the other end is still tried. An equal change isn't nearer, so a tie
                // passes. If the colour came back unchanged, this stops at step 0 and nothing is
                // tested.
                if (change(c.colour, nearer) >= change(c.colour, got))
                    break;
                // Starts true and is lost at the first background on which the mix falls short, so
                // one good background can't make up for a bad one.
                bool reaches = true;
                for (const Colour other : c.against)
                    reaches = reaches && forms::contrast(nearer, other) >= c.ratio;
                nearerReaches = nearerReaches || reaches;
            }
        EXPECT_FALSE(nearerReaches) << hex(c.colour) << " gave " << hex(got) << ", and a nearer colour would do";
    }
    // Nothing reaches 10:1 against both black and mid grey: the end that comes closer.
    EXPECT_EQ(forms::contrasting({0x10, 0x10, 0x10}, {{0, 0, 0}, {0x80, 0x80, 0x80}}, 10), (Colour{255, 255, 255}));
    // With no background there is nothing to fall short of, so the colour stays as it is.
    EXPECT_EQ(forms::contrasting({0x10, 0x10, 0x10}, {}, 3), (Colour{0x10, 0x10, 0x10}));
}

// Each look's colours as its platform gives them: only what falls short is
// changed, and everything then has its ratio.
TEST(LookOf, ChangesOnlyWhatFallsShort)
{
    const struct {
        const char* look;
        forms::Palette palette;
    } looks[] = {
        {"Qt, light", {{0xEF, 0xEF, 0xEF}, {255, 255, 255}, {0x30, 0x8C, 0xC6}, {255, 255, 255}, {0xAB, 0xAB, 0xAB}}},
        {"Adwaita, dark", {{0x35, 0x35, 0x35}, {0x2D, 0x2D, 0x2D}, {0x15, 0x53, 0x9E}, {255, 255, 255}, {0x1B, 0x1B, 0x1B}}},
        {"Wine", {{0xF0, 0xF0, 0xF0}, {255, 255, 255}, {0x30, 0x96, 0xFA}, {255, 255, 255}, {0xA0, 0xA0, 0xA0}}},
        {"Windows", {{0xF0, 0xF0, 0xF0}, {255, 255, 255}, {0x00, 0x78, 0xD7}, {255, 255, 255}, {0x7A, 0x7A, 0x7A}}},
        {"high contrast, black", {{0, 0, 0}, {0, 0, 0}, {0x1A, 0xEB, 0xFF}, {0, 0, 0}, {255, 255, 255}}},
        {"high contrast, white", {{255, 255, 255}, {255, 255, 255}, {0x37, 0x00, 0x6E}, {255, 255, 255}, {0, 0, 0}}},
    };
    // The ratios are required of every look. The equalities after them hold only where the
    // platform's own colour already had its ratio, so together they allow a change just where one
    // is needed.
    for (const auto& [name, p] : looks) {
        const forms::Look look = forms::lookOf(p);
        EXPECT_GE(forms::contrast(look.selection, p.highlightedText), forms::TextContrast) << name;
        EXPECT_GE(forms::contrast(look.frame, p.window), forms::ControlContrast) << name;
        EXPECT_GE(forms::contrast(look.frame, p.base), forms::ControlContrast) << name;
        EXPECT_GE(forms::contrast(look.focusRing, p.window), forms::ControlContrast) << name;
        // The selection is judged by the text drawn on it, not by the window around it.
        if (forms::contrast(p.highlight, p.highlightedText) >= forms::TextContrast) {
            EXPECT_EQ(look.selection, p.highlight) << name;
        }
        // The ring starts from the same highlight as the selection but is judged against the
        // window, so one of the two may change while the other stays.
        if (forms::contrast(p.highlight, p.window) >= forms::ControlContrast) {
            EXPECT_EQ(look.focusRing, p.highlight) << name;
        }
        // The frame has to pass on both the window and the base to be kept. In the black
        // high-contrast look it is white on black twice, 21:1, so it must come back untouched.
        if (forms::contrast(p.frame, p.window) >= forms::ControlContrast && forms::contrast(p.frame, p.base) >= forms::ControlContrast) {
            EXPECT_EQ(look.frame, p.frame) << name;
        }
    }
}

TEST(TextScale, TheDesktopsTextOverItsUsualSizeNeverBelowTheDesign)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), infinity = std::numeric_limits<double>::infinity();
    const struct {
        // The scale is desktop / usual, held between 1 and LargestTextScale: 13.5 over 9 is 1.5, 9
        // over 11 is raised to 1, and 200 over 9, about 22.2, is cut to the largest. An infinite
        // desktop size gets the largest too, but a usual size of 0 gives 1, although 12 / 0 would
        // also be infinite. Zero, negative and NaN sizes give 1.
        double desktop, usual, scale;
    } cases[] = {
        {11, 11, 1},       {24, 11, 24.0 / 11},  {13.5, 9, 1.5}, {9, 11, 1},  // smaller text: as designed
        {200, 9, forms::LargestTextScale},      {infinity, 9, forms::LargestTextScale},
        {0, 9, 1},         {-12, 9, 1},          {nan, 9, 1},    {12, 0, 1},  {12, nan, 1},
    };
    // NaN equals nothing in this comparison, so a NaN that slipped through to the result would
    // fail its row.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(forms::textScale(c.desktop, c.usual), c.scale) << c.desktop << " pt over " << c.usual;
}

// In high contrast nothing is changed: every colour drawn is one of the
// desktop's own, and the frame and the ring stand out, in the text's colour
// where their own would not.
TEST(HighContrastLookOf, DrawsOnlyTheDesktopsColoursAndEachStandsOut)
{
    const struct {
        const char* look;
        forms::DesktopColours colours;
        // Written out rather than worked out from the palette, so that a row pins which colour is
        // chosen. In the last one the frame 0xF0 on white has only about 1.14:1 and gives way to
        // the black text colour, while the ring keeps the highlight.
        Colour frame, ring;
    } looks[] = {
        {"GTK HighContrast", forms::highContrastColours(false), {0x87, 0x7B, 0x6E}, {0x1B, 0x6A, 0xCB}},
        {"GTK HighContrastInverse", forms::highContrastColours(true), {255, 255, 255}, {255, 255, 255}},
        {"Windows, black", {{{0, 0, 0}, {0, 0, 0}, {0x1A, 0xEB, 0xFF}, {0, 0, 0}, {255, 255, 255}}, {255, 255, 255}},
         {255, 255, 255}, {0x1A, 0xEB, 0xFF}},
        {"Windows, white", {{{255, 255, 255}, {255, 255, 255}, {0x37, 0x00, 0x6E}, {255, 255, 255}, {0, 0, 0}}, {0, 0, 0}},
         {0, 0, 0}, {0x37, 0x00, 0x6E}},
        {"a frame as light as the window",
         {{{255, 255, 255}, {255, 255, 255}, {0, 0, 0x80}, {255, 255, 255}, {0xF0, 0xF0, 0xF0}}, {0, 0, 0}}, {0, 0, 0}, {0, 0, 0x80}},
    };
    for (const auto& [name, colours, frame, ring] : looks) {
        const forms::Palette& p = colours.palette;
        // The text colour is passed beside the palette because it is what the frame and the ring
        // fall back on.
        const forms::Look look = forms::highContrastLookOf(p, colours.text);
        EXPECT_EQ(look.selection, p.highlight) << name;
        EXPECT_EQ(look.frame, frame) << name;
        EXPECT_EQ(look.focusRing, ring) << name;
        EXPECT_GE(forms::contrast(look.frame, p.window), forms::ControlContrast) << name;
        EXPECT_GE(forms::contrast(look.frame, p.base), forms::ControlContrast) << name;
        EXPECT_GE(forms::contrast(look.focusRing, p.window), forms::ControlContrast) << name;
        EXPECT_GE(forms::contrast(look.selection, p.highlightedText), forms::TextContrast) << name;
        // Checks the colours that go in, not the look that comes out: it holds the sets from
        // highContrastColours() and those in the table to a text contrast of 7.
        EXPECT_GE(forms::contrast(colours.text, p.base), 7) << name << ": text on an edit, as a high-contrast look has it";
    }
}

TEST(HighContrastTheme, KnownByItsGtkName)
{
    const struct {
        const char* theme;
        // The name must match in case and from its start, so "highcontrast" and "MyHighContrast"
        // are neither. A ":dark" ending makes HighContrast inverse but not Adwaita: inverse here
        // is said of high-contrast themes only.
        bool high, inverse;
    } cases[] = {
        {"HighContrast", true, false},  {"HighContrastInverse", true, true}, {"HighContrast:dark", true, true},
        {"HighContrast:light", true, false}, {"Adwaita", false, false},   {"Adwaita:dark", false, false},
        {"", false, false},             {"highcontrast", false, false},      {"MyHighContrast", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(forms::isHighContrastTheme(c.theme), c.high) << c.theme;
        EXPECT_EQ(forms::isInverseTheme(c.theme), c.inverse) << c.theme;
    }
}

// Whoever of the desktop asks for high contrast has it; a GTK theme names
// its own polarity, and the portal's preference stands without one.
TEST(ContrastChoice, AnyOfTheDesktopsSwitches)
{
    const struct {
        // A row names only the switches it sets, and the others keep the defaults of
        // ContrastChoice, which by the first row ask for nothing.
        forms::ContrastChoice choice;
        bool high, inverse;
    } cases[] = {
        {{}, false, false},
        {{.gtkTheme = "Adwaita:dark", .portalColorScheme = 1}, false, true},
        {{.gtkTheme = "HighContrast"}, true, false},
        {{.gtkTheme = "HighContrastInverse"}, true, true},
        {{.gtkTheme = "HighContrast", .portalColorScheme = 1}, true, false},  // the theme's own polarity
        {{.gnomeHighContrast = true}, true, false},
        {{.gnomeHighContrast = true, .portalColorScheme = 1}, true, true},
        {{.portalContrast = 1}, true, false},
        {{.portalContrast = 1, .portalColorScheme = 2}, true, false},  // 2 prefers light
        {{.gtkTheme = "Adwaita", .portalContrast = 1, .portalColorScheme = 1}, true, true},
        {{.portalContrast = 2}, false, false},  // no such value: as if unset
    };
    for (const auto& c : cases) {
        // The choices have no name of their own, so a failure is told apart by the switches
        // themselves.
        const std::string what = std::string(c.choice.gtkTheme) + ", GNOME " + (c.choice.gnomeHighContrast ? "on" : "off") +
                                 ", portal contrast " + std::to_string(c.choice.portalContrast) + " colour scheme " +
                                 std::to_string(c.choice.portalColorScheme);
        EXPECT_EQ(forms::wantsHighContrast(c.choice), c.high) << what;
        // Polarity is compared only where high contrast is wanted. A high-contrast theme settles
        // it against the portal: HighContrast stays light with colour scheme 1. Adwaita doesn't
        // settle it, so there the portal's 1 makes it inverse.
        if (c.high) {
            EXPECT_EQ(forms::wantsInverse(c.choice), c.inverse) << what;
        }
    }
}

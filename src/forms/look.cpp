// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#include "look.h"

#include <algorithm>
#include <cmath>

namespace forms {
namespace {

// Computes the colours and text scale a form is drawn with. The contrast of two colours comes from
// their luminances, and contrasting() searches mixes toward black and white for one that reaches a
// ratio. lookOf() adjusts a palette that way, while highContrastLookOf() only swaps a weak colour
// for the text colour. The theme functions decide from desktop settings whether high contrast, and
// its inverse, is wanted. Nothing here keeps state between calls.
double linear(std::uint8_t channel)
{
    const double c = channel / 255.0;
    // sRGB's curve is a straight line near black and a power above it; 0 stays 0 and 255 becomes
    // 1.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Colour c) { return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue); }

// `from` moved `step` 255ths of the way to `to`, channel by channel.
Colour mixed(Colour from, Colour to, int step)
{
    // The difference is a signed int, so channels can fall: 200 toward 0 at step 51 gives 160.
    // Step 255 lands exactly on `to`.
    const auto mix = [step](std::uint8_t a, std::uint8_t b) {
        return std::uint8_t(std::lround(a + (b - a) * step / 255.0));
    };
    return {mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue)};
}

double leastContrast(Colour colour, std::initializer_list<Colour> against)
{
    // Starts at the highest ratio there is, 1.05 / 0.05, which is also the result for an empty
    // list.
    double least = 21;
    for (const Colour other : against)
        least = std::min(least, contrast(colour, other));
    return least;
}

}  // namespace

double contrast(Colour a, Colour b)
{
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so argument order doesn't matter and the ratio is at least
    // 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Colour contrasting(Colour colour, std::initializer_list<Colour> against, double ratio)
{
    static constexpr Colour black{0, 0, 0}, white{255, 255, 255};
    // Step 0 tests the colour itself. Steps are tried in order because contrast can dip on the
    // way, when a mix passes the luminance of a background. A tie goes to the darker mix.
    for (int step = 0; step <= 255; ++step) {
        const Colour darker = mixed(colour, black, step), lighter = mixed(colour, white, step);
        const double towardBlack = leastContrast(darker, against), towardWhite = leastContrast(lighter, against);
        if (std::max(towardBlack, towardWhite) >= ratio)
            return towardBlack >= towardWhite ? darker : lighter;
    }
    return leastContrast(black, against) >= leastContrast(white, against) ? black : white;
}

Look lookOf(const Palette& palette)
{
    // The highlight is adjusted twice, against different colours, so the selection and the ring
    // may end up different.
    return {
        .selection = contrasting(palette.highlight, {palette.highlightedText}, TextContrast),
        .frame = contrasting(palette.frame, {palette.window, palette.base}, ControlContrast),
        .focusRing = contrasting(palette.highlight, {palette.window}, ControlContrast),
    };
}

Look highContrastLookOf(const Palette& palette, Colour text)
{
    const auto standingOut = [text](Colour colour, std::initializer_list<Colour> against) {
        return leastContrast(colour, against) >= ControlContrast ? colour : text;
    };
    return {
        .selection = palette.highlight,
        .frame = standingOut(palette.frame, {palette.window, palette.base}),
        .focusRing = standingOut(palette.highlight, {palette.window}),
    };
}

bool isHighContrastTheme(std::string_view gtkTheme)
{
    // Without a colon, find() gives npos and substr() keeps the whole name.
    const std::string_view name = gtkTheme.substr(0, gtkTheme.find(':'));
    return name.starts_with("HighContrast");
}

bool isInverseTheme(std::string_view gtkTheme)
{
    const std::size_t colon = gtkTheme.find(':');
    const std::string_view name = gtkTheme.substr(0, colon), variant = colon == std::string_view::npos ? "" : gtkTheme.substr(colon + 1);
    // The variant counts only for a high-contrast theme: "HighContrast:dark" is inverse,
    // "Adwaita:dark" is not.
    return isHighContrastTheme(gtkTheme) && (name == "HighContrastInverse" || variant == "dark");
}

bool wantsHighContrast(const ContrastChoice& choice)
{
    return isHighContrastTheme(choice.gtkTheme) || choice.gnomeHighContrast || choice.portalContrast == 1;
}

bool wantsInverse(const ContrastChoice& choice)
{
    // A high-contrast theme overrules the portal: plain "HighContrast" stays light even when the
    // portal prefers dark.
    return isHighContrastTheme(choice.gtkTheme) ? isInverseTheme(choice.gtkTheme) : choice.portalColorScheme == 1;
}

DesktopColours highContrastColours(bool inverse)
{
    if (inverse)
        return {{.window = {0x2F, 0x2F, 0x2F}, .base = {0x30, 0x30, 0x30}, .highlight = {0x0F, 0x3B, 0x71},
                 .highlightedText = {0xFF, 0xFF, 0xFF}, .frame = {0x68, 0x68, 0x68}},
                {0xFF, 0xFF, 0xFF}};
    return {{.window = {0xFE, 0xFE, 0xFD}, .base = {0xFD, 0xFD, 0xFC}, .highlight = {0x1B, 0x6A, 0xCB},
             .highlightedText = {0xFF, 0xFF, 0xFF}, .frame = {0x87, 0x7B, 0x6E}},
            {0x00, 0x00, 0x00}};
}

double textScale(double desktopPoints, double usualPoints)
{
    if (!(desktopPoints > 0) || !(usualPoints > 0))  // also false for NaN
        return 1;
    // 15 points over 10 gives 1.5, 8 over 10 is raised to 1, and 50 over 10 is cut to 4.
    return std::clamp(desktopPoints / usualPoints, 1.0, LargestTextScale);
}

}  // namespace forms

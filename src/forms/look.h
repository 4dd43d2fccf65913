// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// How a form is drawn for a user who sees poorly: the platform's colours,
// changed only where they fall short of the contrast that text and controls
// need (WCAG's ratios), and the desktop's text size. Both ports draw what
// lookOf() (or highContrastLookOf()) and textScale() give.

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace forms {

struct Colour {
    std::uint8_t red = 0, green = 0, blue = 0;

    bool operator==(const Colour&) const = default;
};

// The contrast ratio of two colours, 1 to 21, as WCAG defines it (from their
// relative luminances in sRGB).
double contrast(Colour a, Colour b);

// What text needs against its background, and what a control's frame or a
// focus indicator needs against what surrounds it.
inline constexpr double TextContrast = 4.5;
inline constexpr double ControlContrast = 3.0;

// `colour` with `ratio` against each of `against`, changed as little as
// that allows: mixed toward black or toward white, whichever needs less of
// it. `colour` itself when it has that ratio already; when neither black
// nor white reaches it, whichever of them comes closer.
Colour contrasting(Colour colour, std::initializer_list<Colour> against, double ratio);

// The platform's colours for a form.
struct Palette {
    Colour window;           // the form's background, around its controls
    Colour base;             // an edit's background
    Colour highlight;        // a selection's background
    Colour highlightedText;  // ... and its text
    Colour frame;            // an edit's frame
};

// What the form draws in them.
struct Look {
    Colour selection;  // the highlight, with TextContrast for the highlighted text
    Colour frame;      // the frame, with ControlContrast against window and base
    Colour focusRing;  // the highlight, with ControlContrast against the window it covers
};
Look lookOf(const Palette& palette);

// In high contrast the desktop's colours are drawn as they are, none of them
// changed: the selection in the highlight, the frame in the frame's colour
// and the ring in the highlight, each where it stands out at ControlContrast
// from what surrounds it, and otherwise in `text`, the colour of the
// window's and the edits' text, which a high-contrast look keeps far from
// its backgrounds.
Look highContrastLookOf(const Palette& palette, Colour text);

// Whether a GTK theme's name ("HighContrast", "HighContrastInverse",
// "HighContrast:dark", as GTK_THEME gives it) is a high-contrast look, and
// whether it is the inverse one, light on dark.
bool isHighContrastTheme(std::string_view gtkTheme);
bool isInverseTheme(std::string_view gtkTheme);

// What a desktop says of contrast, wherever it says it: the GTK theme
// (GTK_THEME), GNOME's switch (org.gnome.desktop.a11y.interface
// high-contrast) and the desktop portal's appearance settings (contrast 1:
// higher; color-scheme 1: dark preferred). Any of them asks for high
// contrast; the inverse look is the dark one, as the theme names it or,
// without such a theme, as the portal prefers.
struct ContrastChoice {
    std::string_view gtkTheme = {};
    bool gnomeHighContrast = false;
    unsigned portalContrast = 0;
    unsigned portalColorScheme = 0;
};
bool wantsHighContrast(const ContrastChoice& choice);
bool wantsInverse(const ContrastChoice& choice);

// The colours GTK 3 draws its windows and entries in, in its HighContrast
// look and in the inverse one: the desktop's own, for a toolkit that is
// asked for high contrast and is not given them.
struct DesktopColours {
    Palette palette;
    Colour text;
};
DesktopColours highContrastColours(bool inverse);

// The ring that shows the focused control, drawn just outside it over the
// window: pixels thick at 96 dpi, the form scaling it as it scales the rest.
inline constexpr int FocusRingWidth = 2;
// The frame drawn around an edit, over the style's own, in the look's frame
// colour: pixels thick at 96 dpi, scaled as the ring is.
inline constexpr int FrameWidth = 1;

// How much larger than designed the form is drawn for the desktop's text
// size: `desktopPoints` (the size of the desktop's own text) over
// `usualPoints` (the size a desktop has before a user makes text bigger),
// never below 1 (the design is the smallest the form is drawn) and never
// above LargestTextScale, where even a large screen holds the form no
// longer. Sizes that are no size (zero, negative, not a number) leave it as
// designed.
inline constexpr double LargestTextScale = 4;
double textScale(double desktopPoints, double usualPoints);

}  // namespace forms

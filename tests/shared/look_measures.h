// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

// What the pixel tests of both ports measure on a shot of a form: the
// contrast of selected text, of a field's frame, of the focus ring and of
// text against its background. A shot is any picture whose at(x, y) gives a
// forms::Colour; places are in its pixels, `scale` the pixels per pixel of
// the form's design, so that each measure looks at the same places at
// every scale.

#pragma once

#include "look.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace looks {

// A control's place in a shot, its last pixels inside.
struct Area {
    int left, top, right, bottom;
    int middleX() const { return (left + right) / 2; }
    int middleY() const { return (top + bottom) / 2; }
};

// A field's own background, 6 pixels in from its right edge, half-way down:
// clear of its text and of its frame.
template <class Shot>
forms::Colour backgroundOf(const Shot& shot, Area field, double scale)
{
    return shot.at(field.right - int(6 * scale), field.middleY());
}

// The most contrast of any pixel of `area` against `background`: that of
// the text drawn there, 1 where there is none.
template <class Shot>
double textContrast(const Shot& shot, Area area, forms::Colour background)
{
    double most = 1;
    for (int y = area.top; y <= area.bottom; ++y)
        for (int x = area.left; x <= area.right; ++x)
            most = std::max(most, forms::contrast(shot.at(x, y), background));
    return most;
}

// The commonest colour of `area` other than `except`, if it holds another.
template <class Shot>
std::optional<forms::Colour> commonestColour(const Shot& shot, Area area, forms::Colour except)
{
    std::map<int, std::pair<int, forms::Colour>> counts;  // by the colour's RGB value, in one number
    for (int y = area.top; y <= area.bottom; ++y)
        for (int x = area.left; x <= area.right; ++x)
            if (const forms::Colour c = shot.at(x, y); !(c == except)) {
                auto& [count, colour] = counts[c.red << 16 | c.green << 8 | c.blue];
                ++count;
                colour = c;
            }
    if (counts.empty())
        return std::nullopt;
    return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second.first < b.second.first; })
        ->second.second;
}

// The selected text of a focused field whose text is all selected: the
// selection is the commonest colour inside the field (4 pixels in) other
// than the field's background, and its text the pixel of the selection's
// bounds (2 pixels in from either end, clear of the caret) that differs
// most from it. None when nothing is selected.
template <class Shot>
std::optional<double> selectedTextContrast(const Shot& shot, Area field, double scale)
{
    const int in = int(4 * scale);
    const std::optional<forms::Colour> fill = commonestColour(
        shot, {field.left + in, field.top + in, field.right - in - 1, field.bottom - in - 1}, backgroundOf(shot, field, scale));
    if (!fill)
        return std::nullopt;
    Area selection{field.right, field.bottom, field.left, field.top};
    for (int y = field.top; y <= field.bottom; ++y)
        for (int x = field.left; x <= field.right; ++x)
            if (shot.at(x, y) == *fill)
                selection = {std::min(selection.left, x), std::min(selection.top, y), std::max(selection.right, x),
                             std::max(selection.bottom, y)};
    const int clear = int(2 * scale);
    return textContrast(shot, {selection.left + clear, selection.top, selection.right - clear, selection.bottom}, *fill);
}

// A field's frame: the least contrast of the middle pixel of each of its
// sides against the pixel `beyond` outside it (past where a focus ring
// would be) and against the field's own background.
template <class Shot>
double frameContrast(const Shot& shot, Area field, int beyond, double scale)
{
    const forms::Colour inside = backgroundOf(shot, field, scale);
    const int x = field.middleX(), y = field.middleY();
    const struct {
        int x, y, outX, outY;
    } sides[] = {{field.left, y, field.left - beyond, y},
                 {field.right, y, field.right + beyond, y},
                 {x, field.top, x, field.top - beyond},
                 {x, field.bottom, x, field.bottom + beyond}};
    double least = 21;
    for (const auto& s : sides)
        least = std::min({least, forms::contrast(shot.at(s.x, s.y), shot.at(s.outX, s.outY)),
                          forms::contrast(shot.at(s.x, s.y), inside)});
    return least;
}

// A focus ring `width` pixels thick just outside `control`: the least
// contrast of each of its pixels outside the middle of each side between a
// shot with the focus there and one without.
template <class Shot>
double ringContrast(const Shot& focused, const Shot& unfocused, Area control, int width)
{
    const int x = control.middleX(), y = control.middleY();
    double least = 21;
    for (int out = 1; out <= width; ++out)
        for (const auto& [atX, atY] : {std::pair{control.left - out, y}, std::pair{control.right + out, y},
                                       std::pair{x, control.top - out}, std::pair{x, control.bottom + out}})
            least = std::min(least, forms::contrast(focused.at(atX, atY), unfocused.at(atX, atY)));
    return least;
}

}  // namespace looks

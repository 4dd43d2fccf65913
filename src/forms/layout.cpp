// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#include "layout.h"

#include <algorithm>

namespace forms {

// Clamps a window's position to a work area and searches downward for a font size that fits.
TBounds keptOnScreen(TBounds frame, TBounds area)
{
    // The outer max wins for an oversized frame: size 1200 in room 1000 from 0 gives at most -200,
    // then 0.
    const auto kept = [](int at, int size, int from, int room) { return std::max(std::min(at, from + room - size), from); };
    return {kept(frame.left, frame.width, area.left, area.width), kept(frame.top, frame.height, area.top, area.height), frame.width,
            frame.height};
}

int fittedFontSize(int largest, const std::function<bool(int size)>& fits)
{
    // The smallest size is never asked about, being the answer either way.
    for (int size = largest; size > SmallestFittedSize; --size)
        if (fits(size))
            return size;
    return std::min(largest, SmallestFittedSize);
}

}  // namespace forms

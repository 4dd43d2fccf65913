// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// Where a window and the text of an edit fit: the window kept on its
// screen, and the font that shows an edit's widest text whole. No toolkit.

#include "form_types.h"

#include <functional>

namespace forms {

// Where a window whose frame is `frame` stands so that as much of it as the
// work area `area` holds is on screen, its title bar first: moved there,
// never shrunk. A frame that fits stays where it is.
TBounds keptOnScreen(TBounds frame, TBounds area);

// The size of the font that fits an edit's widest text: the largest size
// from `largest` down for which `fits` holds, asked from the top and no
// further, and the smallest, 7, when none does. A `largest` below that
// stays.
inline constexpr int SmallestFittedSize = 7;
int fittedFontSize(int largest, const std::function<bool(int size)>& fits);

}  // namespace forms

// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT
// What the port's files share of windows.

#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "look.h"

#include <string>

// The text of `window`.
std::wstring textOf(HWND window);

// MS Sans Serif, bold, `height` pixels from top to bottom of its characters;
// Microsoft Sans Serif where the raster font has no face of that size.
HFONT formFont(int height);

// Paints a band `width` pixels wide just inside `outer`, in `colour`.
void outline(HDC dc, const RECT& outer, int width, forms::Colour colour);

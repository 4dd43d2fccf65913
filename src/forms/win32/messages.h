// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// The messages the port posts to its own windows, and the timers it sets
// on them, each named once.

#include <windows.h>

namespace messages {

// To a form: the exit left due by a focus move around the form runs now.
constexpr UINT Settle = WM_APP + 1;
// To a form: its tooltips are made, now that it is on screen.
constexpr UINT Tips = WM_APP + 2;
// To a form brought to the front while a box is open: the box gets the keyboard.
constexpr UINT BackToBox = WM_APP + 3;
// To a form restored from minimised: the keyboard goes back to a control.
constexpr UINT FocusBack = WM_APP + 4;
// To a form that lost the keyboard after a box: it takes it back once.
constexpr UINT Reclaim = WM_APP + 5;
// To a button that assistive technology clicked: the click, now that the call has its answer.
constexpr UINT ClickFromOutside = WM_APP + 6;
// To the main form: the boxes held back while a call from outside was answered.
constexpr UINT ShowBoxes = WM_APP + 7;
// To an edit: the clipboard's read has ended (its text waits in the reader).
constexpr UINT ClipboardRead = WM_APP + 8;

}  // namespace messages

namespace timers {

// On a form: the text shown under an edit is hidden.
constexpr UINT_PTR ShownText = 1;
// On a form: it kept the activation it took back for a moment.
constexpr UINT_PTR Settled = 2;

}  // namespace timers

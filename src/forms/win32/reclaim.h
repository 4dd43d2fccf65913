// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// A form taking the keyboard back after a box the user closed over it (the
// box had the keyboard). Windows gives it to the box's owner on its own,
// before MessageBoxW returns, and nothing takes it away but the user or
// another program. Under Wine, an X window manager decides as well, in its
// own time (seconds later on a busy machine), and may give the keyboard to
// the window that had it before the box: it was seen to do so twice, a few
// milliseconds apart. There, until the user presses a key or a button in
// the program, the form takes the activation back if it loses it, up to
// three times, until it has kept it for a moment. The program sees nothing
// that tells the window manager's move from the user's click on another X
// program in that moment, so a click there before any key here is taken
// back, within that moment only; Windows need not.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

class KeyboardReclaim {
public:
    // The user closed a box over `form`, the box in front: the form takes
    // the keyboard back, and under Wine goes on claiming it.
    void afterBox(HWND form);
    // The user's own press of a key or a button: the claim ends.
    void end() { left_ = 0; }

    // What the form passes on: it lost the activation (WM_ACTIVATE), or
    // took it (WM_ACTIVATE); messages::Reclaim; timers::Settled.
    // Taken: once the form keeps it for a moment, it claims it no more.
    void lost();
    void taken();
    void takeBack();
    void settled();

private:
    HWND form_ = nullptr;
    int left_ = 0;  // how many times more the form takes the activation back
};

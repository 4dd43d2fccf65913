// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// A form's two tooltip windows. One holds every edit's description, which
// the system shows while the mouse rests on the edit. The other shows a
// text under an edit for a while, wherever the mouse is: why a paste was
// refused, or the hint asked for by key. Two windows, since a tooltip
// window that shows one text where it is placed shows no other meanwhile.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

class Tooltips {
public:
    // The descriptions' window, made once the form is on screen: made
    // before, it held the form back by half as long again as the form takes
    // without it. Descriptions given before are given again then.
    void make(HWND form);
    bool made() const { return descriptions_ != nullptr; }

    // `edit`'s description, shown on hovering once the window is made; a
    // description given again replaces the first. `text` is the edit's own,
    // which the window reads as it shows it.
    void describe(HWND edit, std::wstring& text);

    // Shows `text` under `edit` until timers::ShownText ends, which the
    // form passes on to hideShown().
    void showUnder(HWND edit, const std::wstring& text);
    void hideShown();

private:
    HWND form_ = nullptr;
    HWND descriptions_ = nullptr;
    HWND shown_ = nullptr;
    std::wstring shownText_;
};

// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#include "reclaim.h"

#include "messages.h"

namespace {

constexpr int Reclaims = 3;
// How long the form keeps the activation it took back before the window
// manager counts as settled.
constexpr UINT SettledAfter = 500;  // milliseconds

// Whether the program runs under Wine, which says so through ntdll.
bool underWine()
{
    static const bool wine = [] {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

}  // namespace

void KeyboardReclaim::afterBox(HWND form)
{
    form_ = form;
    left_ = underWine() ? Reclaims : 0;
    if (GetForegroundWindow() != form)
        SetForegroundWindow(form);
    else
        taken();
}

void KeyboardReclaim::lost()
{
    if (left_ && IsWindowEnabled(form_)) {
        KillTimer(form_, timers::Settled);
        PostMessageW(form_, messages::Reclaim, 0, 0);
    }
}

void KeyboardReclaim::takeBack()
{
    if (left_ > 0) {
        --left_;
        SetForegroundWindow(form_);
    }
}

void KeyboardReclaim::settled()
{
    KillTimer(form_, timers::Settled);
    left_ = 0;
}

void KeyboardReclaim::taken()
{
    if (left_)
        SetTimer(form_, timers::Settled, SettledAfter, nullptr);
}

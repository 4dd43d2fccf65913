// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#include "tooltips.h"

#include "messages.h"

#include <commctrl.h>

namespace {

constexpr UINT ShownFor = 5000;  // milliseconds

// `tool` set in `window`, in place of one of the same identity.
void setTool(HWND window, TOOLINFOW& tool)
{
    SendMessageW(window, TTM_DELTOOLW, 0, LPARAM(&tool));
    SendMessageW(window, TTM_ADDTOOLW, 0, LPARAM(&tool));
}

// A tooltip window of `form`'s, which shows its tools whether or not the
// form is active.
HWND tooltipWindow(HWND form)
{
    return CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form, nullptr, GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

void Tooltips::make(HWND form)
{
    form_ = form;
    if (!descriptions_)
        descriptions_ = tooltipWindow(form);
}

void Tooltips::describe(HWND edit, std::wstring& text)
{
    if (!descriptions_)
        return;
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = form_;
    tool.uId = UINT_PTR(edit);
    tool.lpszText = text.data();
    setTool(descriptions_, tool);
}

void Tooltips::showUnder(HWND edit, const std::wstring& text)
{
    form_ = GetParent(edit);  // the form, whose child the edit is
    if (!shown_)
        shown_ = tooltipWindow(form_);
    shownText_ = text;
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = form_;
    tool.uId = 1;
    tool.lpszText = shownText_.data();
    setTool(shown_, tool);
    RECT field{};
    GetWindowRect(edit, &field);
    SendMessageW(shown_, TTM_TRACKPOSITION, 0, MAKELPARAM(field.left, field.bottom));
    SendMessageW(shown_, TTM_TRACKACTIVATE, TRUE, LPARAM(&tool));
    SetTimer(form_, timers::ShownText, ShownFor, nullptr);
}

void Tooltips::hideShown()
{
    KillTimer(form_, timers::ShownText);
    SendMessageW(shown_, TTM_TRACKACTIVATE, FALSE, 0);
}

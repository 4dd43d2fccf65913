// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

// The floor for the Windows program's start: a bare Win32 window with the
// same controls at the same places, and nothing behind them.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <commctrl.h>

namespace {

// Builds a main window with four label and edit pairs and a button, then pumps messages until the
// window is destroyed. The main window is created hidden and shown once the controls exist and
// have their font, so it first appears complete. windowProc leaves everything to the default
// handling except WM_DESTROY, where it posts the quit message that ends main's loop.
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = windowProc;
    form.hInstance = instance;
    form.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    // Win32 takes a system colour as a class brush only in the form index plus one.
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = L"BareForm";
    RegisterClassExW(&form);
    const HWND window = CreateWindowExW(0, L"BareForm", L"DAZUDOV IRIVEDAZOZ", WS_OVERLAPPEDWINDOW, 192, 107, 227, 370, nullptr,
                                        nullptr, instance, nullptr);
    // A negative height asks for a character height of 16 units; a positive one would mean the
    // cell height, which includes internal leading.
    const HFONT font = CreateFontW(-16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    // Labels and edits alternate; all share the left edge 24, so only the top and size are listed.
    const struct {
        const wchar_t* windowClass;
        const wchar_t* text;
        int top, width, height;
        DWORD style, extended;
    } children[] = {
        {WC_STATICW, L"Oznacen dekadni", 16, 140, 20, 0, 0},  {WC_EDITW, L"0", 48, 169, 28, WS_TABSTOP, WS_EX_CLIENTEDGE},
        {WC_STATICW, L"Neoznacen dekadni", 88, 159, 20, 0, 0}, {WC_EDITW, L"0", 120, 169, 28, WS_TABSTOP, WS_EX_CLIENTEDGE},
        {WC_STATICW, L"Binarni", 160, 57, 20, 0, 0},           {WC_EDITW, L"0", 192, 169, 28, WS_TABSTOP, WS_EX_CLIENTEDGE},
        {WC_STATICW, L"Heksadekadni", 232, 115, 20, 0, 0},     {WC_EDITW, L"0", 256, 169, 28, WS_TABSTOP, WS_EX_CLIENTEDGE},
    };
    for (const auto& child : children) {
        const HWND control = CreateWindowExW(child.extended, child.windowClass, child.text, WS_CHILD | WS_VISIBLE | child.style,
                                             24, child.top, child.width, child.height, window, nullptr, instance, nullptr);
        // Controls do not inherit the parent's font. FALSE skips the redraw, as nothing is on
        // screen yet.
        SendMessageW(control, WM_SETFONT, WPARAM(font), FALSE);
    }
    const HWND button = CreateWindowExW(0, WC_BUTTONW, L"Konvert", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 72, 304, 75, 25, window,
                                        nullptr, instance, nullptr);
    SendMessageW(button, WM_SETFONT, WPARAM(font), FALSE);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    MSG message;
    // GetMessageW returns 0 for the quit message and -1 on an error; the comparison ends the loop
    // on both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Turns key presses into the character messages that the edits need for typing.
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

// The program on a screen too small for its window as designed: run on a
// 640x480 screen at 192 dpi.

#include "driver.h"

#include <string>

using namespace driver;

// It is moved, not shrunk, to show as much as it can, its title bar first.
TEST(SmallScreen, TheWindowKeepsItsSizeAndShowsItsTitleBarFirst)
{
    Program konvert;
    ASSERT_TRUE(konvert.start()) << "the window never came";
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT frame{};
    GetWindowRect(konvert.form, &frame);
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(dpi, 192) << "the screen is at 192 dpi";
    EXPECT_EQ((Texts{std::to_wstring(frame.right - frame.left), std::to_wstring(frame.bottom - frame.top)}), (Texts{L"454", L"740"}))
        << "the window keeps its designed size at 192 dpi";
    EXPECT_EQ(frame.top, work.top) << "... with its title bar at the top of the work area";
    EXPECT_TRUE(frame.right <= work.right && frame.left >= work.left) << "... and its right edge on the screen";
    konvert.close();
}

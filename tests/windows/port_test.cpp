// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

// What the Windows port computes on its own, on the Windows runtime.

#include "forms.h"

#include <gtest/gtest.h>

TEST(TitleFor, TheExecutablesNameCutAtItsFirstDotInLowerCaseAfterTheFirst)
{
    const struct {
        const wchar_t* path;
        const char* title;
    } cases[] = {
        {L"C:\\Program Files\\Konvert\\KONVERT.EXE", "Konvert"},
        {L"C:\\bin\\konvert.exe", "konvert"},
        {L"D:\\a.b\\KonVert.tar.gz", "Konvert"},
        {L"Z:\\x/y\\\u010cUDO.EXE", "\u010cudo"},  // read as UTF-16: no code page garbles it
        {L"\u0160IFRA", "\u0160ifra"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TApplication::TitleFor(c.path), c.title) << Narrow(c.path);
}

TEST(Text, RoundTripsBetweenUtf8AndUtf16)
{
    for (const char* text : {"", "0", "\u221232768 \u2026 32767", "\U0001F600"})
        EXPECT_EQ(Narrow(Wide(text)), text);
}

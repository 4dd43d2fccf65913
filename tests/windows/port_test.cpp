// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

// What the Windows port computes on its own, on the Windows runtime.

#include "forms.h"

#include <gtest/gtest.h>

#include <imm.h>

#include <cwchar>
#include <string>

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

namespace {

void pump()
{
    for (int round = 0; round < 5; ++round) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(10);
    }
}

// The edit's text and selection, as "text start-end".
std::wstring shown(HWND edit)
{
    wchar_t text[64] = {};
    GetWindowTextW(edit, text, 64);
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    return std::wstring(text) + L" " + std::to_wstring(start) + L"-" + std::to_wstring(end);
}

}  // namespace

// An input method's commit is one input: whole when every character passes
// the field's filter, otherwise nothing, the selection included; the
// composition never shows in the field, so a composition given up changes
// nothing either.
TEST(InputMethod, ACommitIsOneInput)
{
    int argc = 0;
    TApplication application(argc, nullptr);
    TForm form("Form1", {0, 0, 300, 120}, "form");
    TEdit edit(&form, "edit", {8, 8, 200, 24}, "12345");
    edit.OnKeyPress = [](TObject*, char32_t& key) {
        if (key < U'0' || key > U'9')
            key = 0;
    };
    ShowWindow(form.Handle(), SW_SHOW);
    SetForegroundWindow(form.Handle());
    SetFocus(edit.Handle());
    pump();
    const HIMC context = ImmGetContext(edit.Handle());
    ASSERT_NE(context, nullptr);
    const struct {
        const wchar_t* composed;
        DWORD end;  // how the composition ends
        const wchar_t* after;
    } cases[] = {
        {L"\u00e9", CPS_COMPLETE, L"12345 1-4"},
        {L"7x", CPS_COMPLETE, L"12345 1-4"},
        {L"7", CPS_CANCEL, L"12345 1-4"},
        {L"78", CPS_COMPLETE, L"1785 3-3"},
    };
    for (const auto& c : cases) {
        SetWindowTextW(edit.Handle(), L"12345");
        SendMessageW(edit.Handle(), EM_SETSEL, 1, 4);
        ImmSetCompositionStringW(context, SCS_SETSTR, const_cast<wchar_t*>(c.composed),
                                 DWORD(wcslen(c.composed) * sizeof(wchar_t)), nullptr, 0);
        pump();
        EXPECT_EQ(shown(edit.Handle()), L"12345 1-4") << Narrow(c.composed) << ": while composing";
        ImmNotifyIME(context, NI_COMPOSITIONSTR, c.end, 0);
        pump();
        EXPECT_EQ(shown(edit.Handle()), c.after) << Narrow(c.composed);
    }
    ImmReleaseContext(edit.Handle(), context);
}

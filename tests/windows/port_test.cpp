// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

// What the Windows port computes on its own, on the Windows runtime.

#include "accessible.h"
#include "forms.h"
#include "look.h"
#include "look_measures.h"
#include "system_function.h"

#include <gtest/gtest.h>

#include <imm.h>
#include <oleacc.h>
#include <servprov.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// What is no character becomes U+FFFD by the rule of every port, one for
// each byte or unit, not as this Windows' own conversion would make it.
TEST(Text, WhatIsNoCharacterBecomesOneReplacementForEachByteOrUnit)
{
    const struct {
        const char* utf8;
        const wchar_t* utf16;
    } toWide[] = {{"\xe2\x88", L"\ufffd\ufffd"}, {"\xed\xa0\x80", L"\ufffd\ufffd\ufffd"}, {"\xc0\xaf" "1", L"\ufffd\ufffd" L"1"}};
    for (const auto& c : toWide)
        EXPECT_EQ(Wide(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(Narrow(L"1\xd800" L"2\xdc00"), "1\ufffd" "2\ufffd");
    EXPECT_TRUE(Characters(L"\xd800\U0001F600") == U"\ufffd\U0001F600");
}

namespace {

// The loads of system DLLs, answered as Windows 7 without update KB2533623
// answers them: it refuses LOAD_LIBRARY_SEARCH_SYSTEM32.
std::vector<std::pair<std::wstring, DWORD>> loads;

HMODULE WINAPI refuseTheSystemFolderFlag(LPCWSTR name, HANDLE file, DWORD flags)
{
    loads.emplace_back(name, flags);
    if (flags & LOAD_LIBRARY_SEARCH_SYSTEM32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadLibraryExW(name, file, flags);
}

}  // namespace

// Where the system refuses to load from its folder by a flag, a system DLL
// is loaded by its full path there; never by a bare name without the flag,
// which would take any DLL of that name found first by the search order.
TEST(SystemFunction, WithoutTheSystemFolderFlagByItsFullPath)
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    ASSERT_GT(length, 0u);
    const std::wstring systemFolder(folder, length);
    loadSystemLibrary = refuseTheSystemFolderFlag;
    const struct {
        const wchar_t* dll;
        const char* function;
        bool found;
    } cases[] = {
        {L"oleaut32.dll", "SysAllocString", true},
        {L"uiautomationcore.dll", "UiaHostProviderFromHwnd", true},
        {L"konvert-nowhere.dll", "Nothing", false},
    };
    for (const auto& c : cases) {
        loads.clear();
        const auto function = systemFunction<void(WINAPI*)()>(c.dll, c.function);
        EXPECT_EQ(function != nullptr, c.found) << Narrow(c.dll);
        const std::wstring path = systemFolder + L"\\" + c.dll;
        if (c.found) {
            EXPECT_EQ(reinterpret_cast<void*>(function),
                      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(path.c_str()), c.function)))
                << Narrow(c.dll);
        }
        EXPECT_FALSE(loads.empty()) << Narrow(c.dll);
        EXPECT_TRUE(std::any_of(loads.begin(), loads.end(), [&](const auto& load) { return load.first == path; }))
            << Narrow(c.dll) << ": never loaded from " << Narrow(systemFolder);
        for (const auto& [name, flags] : loads)
            EXPECT_TRUE((flags & LOAD_LIBRARY_SEARCH_SYSTEM32) || name == path)
                << Narrow(c.dll) << ": loaded by the search order as " << Narrow(name);
    }
    loadSystemLibrary = LoadLibraryExW;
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

// A form of one edit that takes digits, and Backspace for the key, as the
// program's fields do; shown, with the edit focused.
struct DigitForm {
    explicit DigitForm(const char* text) : edit(&form, "edit", {8, 8, 200, 24}, text)
    {
        edit.OnKeyPress = [](TObject*, char32_t& key) {
            if ((key < U'0' || key > U'9') && key != U'\b')
                key = 0;
        };
        ShowWindow(form.Handle(), SW_SHOW);
        SetForegroundWindow(form.Handle());
        SetFocus(edit.Handle());
        pump();
    }
    int argc = 0;
    TApplication application{argc, nullptr};
    TForm form{"Form1", {0, 0, 300, 120}, "form"};
    TEdit edit;
};

// One key press as a system sends it to the edit: the key down, the
// characters it types, the key up, with Ctrl held or not (Num Lock on) as
// they come.
struct Press {
    UINT key;
    bool control;
    const wchar_t* typed;  // the characters the system sends for it
};

void send(HWND edit, const Press& press)
{
    BYTE keys[256] = {};
    keys[VK_CONTROL] = keys[VK_LCONTROL] = press.control ? 0x80 : 0;
    keys[VK_NUMLOCK] = 1;
    SetKeyboardState(keys);
    SendMessageW(edit, WM_KEYDOWN, press.key, 1);
    for (const wchar_t* unit = press.typed; *unit; ++unit)
        SendMessageW(edit, WM_CHAR, *unit, 1);
    SendMessageW(edit, WM_KEYUP, press.key, LPARAM(0xc0000001));
    keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
    SetKeyboardState(keys);
}

}  // namespace

// An input method's commit is one input: whole when every character passes
// the field's filter and none is a control character, otherwise nothing,
// the selection included; the
// composition never shows in the field, so a composition given up changes
// nothing either; a read-only edit takes none.
TEST(InputMethod, ACommitIsOneInput)
{
    DigitForm digits("12345");
    TEdit& edit = digits.edit;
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
        {L"1\b2", CPS_COMPLETE, L"12345 1-4"},  // a commit is text, never an edit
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
    // A read-only edit takes no commit.
    SetWindowTextW(edit.Handle(), L"12345");
    SendMessageW(edit.Handle(), EM_SETSEL, 1, 4);
    SendMessageW(edit.Handle(), EM_SETREADONLY, TRUE, 0);
    ImmSetCompositionStringW(context, SCS_SETSTR, const_cast<wchar_t*>(L"78"), DWORD(2 * sizeof(wchar_t)), nullptr, 0);
    pump();
    ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    pump();
    SendMessageW(edit.Handle(), EM_SETREADONLY, FALSE, 0);
    EXPECT_EQ(shown(edit.Handle()), L"12345 1-4") << "read-only";
    ImmReleaseContext(edit.Handle(), context);
}

// A key press types what the classic key map gives it, whatever the system
// types for it (Windows and Wine differ on some): each row is the messages
// that one system sends for its presses, the keyboard state held as they
// come.
TEST(Keys, APressTypesByTheClassicMap)
{
    DigitForm digits("1234");
    TEdit& edit = digits.edit;
    const struct {
        const char* name;
        std::vector<Press> presses;
        const wchar_t* after;
    } cases[] = {
        {"Backspace", {{VK_BACK, false, L"\b"}}, L"123"},
        {"Ctrl+H", {{'H', true, L"\b"}}, L"123"},
        {"Ctrl+Backspace as Windows types it", {{VK_BACK, true, L"\x7f"}}, L"1234"},
        {"Ctrl+Backspace as Wine types it", {{VK_BACK, true, L"\b"}}, L"1234"},
        {"Ctrl+Backspace as Windows types it, then Ctrl+H", {{VK_BACK, true, L"\x7f"}, {'H', true, L"\b"}}, L"123"},
        {"Ctrl+Backspace as Wine types it, then Ctrl+H", {{VK_BACK, true, L"\b"}, {'H', true, L"\b"}}, L"123"},
        {"keypad 5", {{VK_NUMPAD5, false, L"5"}}, L"12345"},
        {"Ctrl+keypad 5 as Wine types it", {{VK_NUMPAD5, true, L"\x05"}}, L"12345"},
        {"Ctrl+keypad 5 typing nothing, then Ctrl+H", {{VK_NUMPAD5, true, L""}, {'H', true, L"\b"}}, L"1234"},
    };
    for (const auto& c : cases) {
        SetWindowTextW(edit.Handle(), L"1234");
        SendMessageW(edit.Handle(), EM_SETSEL, 4, 4);
        for (const Press& press : c.presses)
            send(edit.Handle(), press);
        EXPECT_EQ(shown(edit.Handle()), std::wstring(c.after) + L" " + std::to_wstring(wcslen(c.after)) + L"-"
                                            + std::to_wstring(wcslen(c.after)))
            << c.name;
    }
}

// A read-only edit takes no key that types: nothing goes in and nothing is
// erased, whichever characters the system sends for the key.
TEST(Keys, AReadOnlyEditTakesNoTyping)
{
    DigitForm digits("1234");
    TEdit& edit = digits.edit;
    const struct {
        const char* name;
        Press press;
    } cases[] = {
        {"Backspace", {VK_BACK, false, L"\b"}},
        {"Ctrl+H", {'H', true, L"\b"}},
        {"Ctrl+Backspace as Wine types it", {VK_BACK, true, L"\b"}},
        {"a digit", {'5', false, L"5"}},
    };
    for (const auto& c : cases) {
        SetWindowTextW(edit.Handle(), L"1234");
        SendMessageW(edit.Handle(), EM_SETSEL, 4, 4);
        SendMessageW(edit.Handle(), EM_SETREADONLY, TRUE, 0);
        send(edit.Handle(), c.press);
        SendMessageW(edit.Handle(), EM_SETREADONLY, FALSE, 0);
        EXPECT_EQ(shown(edit.Handle()), L"1234 4-4") << c.name;
    }
}

// A character another program sends as UTF-32 goes through the filter as
// typed; a value that is no character is U+FFFD there, whatever of it a
// char32_t would keep.
TEST(Keys, WmUnicharTypesThroughTheFilter)
{
    DigitForm digits("1234");
    const HWND edit = digits.edit.Handle();
    const struct {
        const char* name;
        WPARAM sent;
        const wchar_t* after;
    } cases[] = {
        {"a digit", WPARAM(U'5'), L"12345 5-5"},
        {"a letter", WPARAM(U'x'), L"1234 4-4"},
        {"past U+10FFFF", WPARAM(0x110000), L"1234 4-4"},
        {"a lone surrogate", WPARAM(0xd800), L"1234 4-4"},
#ifdef _WIN64
        {"a digit in the low 32 bits of a larger value", WPARAM(0x100000035ull), L"1234 4-4"},
#endif
    };
    for (const auto& c : cases) {
        SetWindowTextW(edit, L"1234");
        SendMessageW(edit, EM_SETSEL, 4, 4);
        EXPECT_EQ(SendMessageW(edit, WM_UNICHAR, c.sent, 0), FALSE) << c.name;
        EXPECT_EQ(shown(edit), c.after) << c.name;
    }
}

// WM_DPICHANGED as another program may send it, its arguments passed as
// they are: without a DPI or a rectangle, it changes nothing.
TEST(Messages, ADpiChangeWithoutItsArgumentsChangesNothing)
{
    DigitForm digits("1234");
    const auto bounds = [](HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        return std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L" " + std::to_wstring(r.right - r.left) + L"x"
             + std::to_wstring(r.bottom - r.top);
    };
    const std::wstring form = bounds(digits.form.Handle());
    const std::wstring edit = bounds(digits.edit.Handle());
    RECT elsewhere{0, 0, 10, 10};
    const struct {
        const char* name;
        WPARAM dpi;
        const RECT* suggested;
    } cases[] = {{"no rectangle", MAKEWPARAM(192, 192), nullptr}, {"no DPI", 0, &elsewhere}};
    for (const auto& c : cases) {
        SendMessageW(digits.form.Handle(), WM_DPICHANGED, c.dpi, LPARAM(c.suggested));
        pump();
        EXPECT_EQ(bounds(digits.form.Handle()), form) << c.name;
        EXPECT_EQ(bounds(digits.edit.Handle()), edit) << c.name;
    }
}

namespace {

// The system's annotation service as far as the port uses it: it notes
// every annotation, and takes them, or refuses them as Wine does.
class Annotations final : public IAccPropServices {
public:
    struct Made {
        HWND window;
        LONG object;
        std::wstring what;  // "clear", "name=…", "role=…", "description=…"
    };
    std::vector<Made> made;
    HRESULT answer = S_OK;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IAccPropServices)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE SetHwndProp(HWND window, DWORD object, DWORD child, MSAAPROPID property, VARIANT value) override
    {
        return note(window, object, child, property, value.vt == VT_I4 ? std::to_wstring(value.lVal) : L"?");
    }
    HRESULT STDMETHODCALLTYPE SetHwndPropStr(HWND window, DWORD object, DWORD child, MSAAPROPID property, LPCWSTR text) override
    {
        return note(window, object, child, property, text);
    }
    HRESULT STDMETHODCALLTYPE ClearHwndProps(HWND window, DWORD object, DWORD child, const MSAAPROPID*, int) override
    {
        made.push_back({window, LONG(object), child == CHILDID_SELF ? L"clear" : L"clear a child"});
        return answer;
    }

    HRESULT STDMETHODCALLTYPE SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override
    {
        return E_UNEXPECTED;
    }
    HRESULT STDMETHODCALLTYPE ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override
    {
        return E_UNEXPECTED;
    }
    HRESULT STDMETHODCALLTYPE ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*, DWORD*) override
    {
        return E_UNEXPECTED;
    }
    HRESULT STDMETHODCALLTYPE SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override
    {
        return E_UNEXPECTED;
    }
    HRESULT STDMETHODCALLTYPE ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*, DWORD*) override { return E_UNEXPECTED; }

private:
    HRESULT note(HWND window, DWORD object, DWORD child, const MSAAPROPID& property, const std::wstring& value)
    {
        const wchar_t* name = IsEqualGUID(property, PROPID_ACC_NAME)          ? L"name="
                            : IsEqualGUID(property, PROPID_ACC_ROLE)          ? L"role="
                            : IsEqualGUID(property, PROPID_ACC_DESCRIPTION)   ? L"description="
                                                                              : L"other=";
        made.push_back({window, LONG(object), (child == CHILDID_SELF ? L"" : L"child ") + std::wstring(name) + value});
        return answer;
    }
};

std::vector<std::wstring> madeFor(const Annotations& annotations, HWND window, LONG object)
{
    std::vector<std::wstring> made;
    for (const auto& m : annotations.made)
        if (m.window == window && m.object == object)
            made.push_back(m.what);
    return made;
}

// Takes back an object handed out in answer to WM_GETOBJECT, so that it is
// released; false for no object.
bool handedOut(LRESULT answer, WPARAM wParam = 0)
{
    if (answer <= 0)
        return false;
    IAccessible* object = nullptr;
    if (SUCCEEDED(ObjectFromLresult(answer, IID_IAccessible, wParam, reinterpret_cast<void**>(&object))) && object)
        object->Release();
    return true;
}

constexpr LONG RefusalObject = 1;  // the edit's object for its refusal alert

struct AccessibleForm : ::testing::Test {
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { annotateThrough(nullptr); }

    int argc = 0;
    TApplication application{argc, nullptr};
};

// A form with a described field, where the system refuses annotations, as
// Wine's does.
struct RefusingAnnotations : AccessibleForm {
    void SetUp() override
    {
        AccessibleForm::SetUp();
        annotations.answer = E_NOTIMPL;
        annotateThrough(&annotations);
        field.Describe("Dekadni", "cijeli broj");
    }

    Annotations annotations;
    TForm form{"Form1", {0, 0, 300, 120}, "Konvert"};
    TEdit field{&form, "edDekadni", {8, 8, 200, 24}, "0"};
};

}  // namespace

// Where the system takes annotations, a client gets the system's own objects
// (UI Automation then serves the edits with its own support for them),
// annotated with what the program adds; the refusal alert, which the system
// has no object for, is the program's own. Annotations are made when a
// client first asks, made anew on each request, and cleared as the windows
// go.
TEST_F(AccessibleForm, TheSystemsObjectsAreAnnotated)
{
    Annotations annotations;
    annotateThrough(&annotations);
    HWND edit = nullptr, button = nullptr, window = nullptr;
    {
        TForm form("Form1", {0, 0, 300, 120}, "Konvert");
        TEdit field(&form, "edDekadni", {8, 8, 200, 24}, "0");
        field.Describe("Dekadni", "cijeli broj");
        TButton konvert(&form, "Button1", {8, 40, 75, 25}, "Konvert");
        edit = field.Handle();
        button = konvert.Handle();
        window = form.Handle();
        EXPECT_TRUE(annotations.made.empty()) << "nothing is annotated before a client asks";

        EXPECT_FALSE(handedOut(SendMessageW(edit, WM_GETOBJECT, 0, OBJID_CLIENT)));
        EXPECT_FALSE(handedOut(SendMessageW(button, WM_GETOBJECT, 0, OBJID_CLIENT)));
        EXPECT_FALSE(handedOut(SendMessageW(window, WM_GETOBJECT, 0, OBJID_WINDOW)));
        EXPECT_TRUE(handedOut(SendMessageW(edit, WM_GETOBJECT, 0, RefusalObject)));
        EXPECT_FALSE(handedOut(SendMessageW(edit, WM_GETOBJECT, 0, OBJID_WINDOW)));
        using Made = std::vector<std::wstring>;
        EXPECT_EQ(madeFor(annotations, edit, OBJID_CLIENT), (Made{L"clear", L"description=cijeli broj"}));
        EXPECT_EQ(madeFor(annotations, button, OBJID_CLIENT), (Made{L"clear", L"role=" + std::to_wstring(ROLE_SYSTEM_PUSHBUTTON)}));
        EXPECT_EQ(madeFor(annotations, window, OBJID_WINDOW), (Made{L"clear", L"name=Konvert"}));
        EXPECT_EQ(annotations.made.size(), 6u) << "nothing else, and nothing for the alert";

        // A description changed since is annotated on the next request.
        field.Describe("Dekadni", "broj");
        annotations.made.clear();
        EXPECT_FALSE(handedOut(SendMessageW(edit, WM_GETOBJECT, 0, OBJID_CLIENT)));
        EXPECT_EQ(madeFor(annotations, edit, OBJID_CLIENT), (Made{L"clear", L"description=broj"}));
        annotations.made.clear();
    }
    EXPECT_EQ(madeFor(annotations, edit, OBJID_CLIENT), std::vector<std::wstring>{L"clear"});
    EXPECT_EQ(madeFor(annotations, button, OBJID_CLIENT), std::vector<std::wstring>{L"clear"});
    EXPECT_EQ(madeFor(annotations, window, OBJID_WINDOW), std::vector<std::wstring>{L"clear"});
}

// Where the system refuses annotations (as Wine does), the program's own
// object answers, and the service is not asked again.
TEST_F(RefusingAnnotations, TheProgramsObjectAnswers)
{
    EXPECT_TRUE(handedOut(SendMessageW(field.Handle(), WM_GETOBJECT, 0, OBJID_CLIENT)));
    const size_t asked = annotations.made.size();
    EXPECT_TRUE(handedOut(SendMessageW(form.Handle(), WM_GETOBJECT, 0, OBJID_WINDOW)));
    EXPECT_EQ(annotations.made.size(), asked);
}

// The program's own object is one COM object: every interface it gives leads
// back to it, and a late-bound client reads its answers.
TEST_F(RefusingAnnotations, TheProgramsObjectKeepsOneIdentity)
{
    TButton konvert(&form, "Button1", {8, 40, 75, 25}, "Konvert");

    for (const HWND window : {field.Handle(), konvert.Handle()}) {
        IAccessible* object = nullptr;
        ASSERT_HRESULT_SUCCEEDED(AccessibleObjectFromWindow(window, DWORD(OBJID_CLIENT), IID_IAccessible,
                                                            reinterpret_cast<void**>(&object)));
        IUnknown* identity = nullptr;
        ASSERT_HRESULT_SUCCEEDED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
        const struct {
            const IID& iid;
            const char* name;
        } interfaces[] = {{IID_IDispatch, "IDispatch"},     {IID_IEnumVARIANT, "IEnumVARIANT"},
                          {IID_IOleWindow, "IOleWindow"}, {IID_IServiceProvider, "IServiceProvider"}};
        for (const auto& i : interfaces) {
            IUnknown* given = nullptr;
            if (FAILED(object->QueryInterface(i.iid, reinterpret_cast<void**>(&given))))
                continue;
            IUnknown* back = nullptr;
            EXPECT_HRESULT_SUCCEEDED(given->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back))) << i.name;
            EXPECT_EQ(back, identity) << i.name;
            IAccessible* accessible = nullptr;
            EXPECT_HRESULT_SUCCEEDED(given->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&accessible))) << i.name;
            EXPECT_EQ(static_cast<IUnknown*>(accessible), static_cast<IUnknown*>(object)) << i.name;
            if (back)
                back->Release();
            if (accessible)
                accessible->Release();
            given->Release();
        }
        // A copy of its enumeration is an object with the same answers.
        IEnumVARIANT* children = nullptr;
        if (SUCCEEDED(object->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&children)))) {
            IEnumVARIANT* copy = nullptr;
            IAccessible* copied = nullptr;
            if (SUCCEEDED(children->Clone(&copy)) && copy
                && SUCCEEDED(copy->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&copied)))) {
                VARIANT self{};
                self.vt = VT_I4;
                self.lVal = CHILDID_SELF;
                VARIANT role{};
                EXPECT_HRESULT_SUCCEEDED(copied->get_accRole(self, &role));
                EXPECT_EQ(role.lVal, window == field.Handle() ? ROLE_SYSTEM_TEXT : ROLE_SYSTEM_PUSHBUTTON);
                copied->Release();
            }
            if (copy)
                copy->Release();
            children->Release();
        }
        IOleWindow* ole = nullptr;
        HWND answered = nullptr;
        if (SUCCEEDED(object->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&ole)))) {
            ole->GetWindow(&answered);
            ole->Release();
            EXPECT_EQ(answered, window);
        }

        // Late bound, as scripts and some screen readers' helpers read it.
        const bool isEdit = window == field.Handle();
        OLECHAR name[] = L"accDescription";
        OLECHAR role[] = L"accRole";
        LPOLESTR names[] = {isEdit ? name : role};
        DISPID id = 0;
        ASSERT_HRESULT_SUCCEEDED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        DISPPARAMS parameters{&self, nullptr, 1, 0};
        VARIANT result;
        VariantInit(&result);
        ASSERT_HRESULT_SUCCEEDED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &parameters, &result,
                                                nullptr, nullptr));
        if (isEdit) {
            ASSERT_EQ(result.vt, VT_BSTR);
            EXPECT_EQ(std::wstring(result.bstrVal), L"cijeli broj");
        } else {
            ASSERT_EQ(result.vt, VT_I4);
            EXPECT_EQ(result.lVal, ROLE_SYSTEM_PUSHBUTTON);
        }
        VariantClear(&result);
        identity->Release();
        object->Release();
    }
}

namespace {

std::vector<std::pair<HWND, std::wstring>> notified;
std::vector<std::pair<HWND, LONG>> alerted;
bool notifiedWith = true;

// What a notification says to a screen reader besides its text: its kind
// and processing as UI Automation's enumerations name them, and its
// activity.
std::wstring howNotified(const Notification& notification)
{
    const wchar_t* const kinds[] = {L"ItemAdded", L"ItemRemoved", L"ActionCompleted", L"ActionAborted", L"Other"};
    const wchar_t* const processings[] = {L"ImportantAll", L"ImportantMostRecent", L"All", L"MostRecent",
                                          L"CurrentThenMostRecent", L"ImportantCurrentThenMostRecent"};
    const auto named = [](const auto& names, int value) {
        return value >= 0 && std::size_t(value) < std::size(names) ? std::wstring(names[value]) : L"?" + std::to_wstring(value);
    };
    return named(kinds, notification.kind) + L" " + named(processings, notification.processing) + L" " + notification.activity;
}

std::vector<std::wstring> notifiedHow;

bool noteNotification(HWND window, const Notification& notification)
{
    notified.emplace_back(window, notification.text);
    notifiedHow.push_back(howNotified(notification));
    return notifiedWith;
}

void CALLBACK noteAlert(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG, DWORD, DWORD)
{
    alerted.emplace_back(window, object);
}

}  // namespace

// A refusal without a box is told to each kind of screen reader once: a UI
// Automation client by the notification, an MSAA client by the alert on the
// field's refusal object; the alert is raised whether the system took the
// notification or not (Wine 10 takes it, and no client was seen to get it).
// The notification says an action was refused, to be read at once, a newer
// refusal in place of one still being read.
TEST_F(AccessibleForm, ARefusalIsToldToEachKindOfScreenReader)
{
    notifyThrough(noteNotification);
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_SYSTEM_ALERT, nullptr, noteAlert,
                                               GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    TForm form("Form1", {0, 0, 300, 120}, "Konvert");
    TEdit field(&form, "edNeoDekadni", {8, 8, 200, 24}, "70000");
    field.Describe("Neoznacen dekadni", "0 … 65535");
    TEdit next(&form, "edBinarni", {8, 40, 200, 24}, "0");
    field.OnExit = [&](TObject*) {  // as the program's for a value that does not fit: no box
        field.SetFocus();
        field.SelectAll();
    };
    ShowWindow(form.Handle(), SW_SHOW);
    SetForegroundWindow(form.Handle());
    for (const bool taken : {true, false}) {
        notifiedWith = taken;
        SetFocus(field.Handle());
        pump();
        notified.clear();
        notifiedHow.clear();
        alerted.clear();
        SetFocus(next.Handle());
        pump();
        const std::wstring said = L"70000 does not fit: Neoznacen dekadni takes 0 \u2026 65535";
        EXPECT_EQ(GetFocus(), field.Handle()) << "the focus stays, taken=" << taken;
        EXPECT_EQ(notified, (std::vector<std::pair<HWND, std::wstring>>{{field.Handle(), said}})) << "taken=" << taken;
        EXPECT_EQ(notifiedHow, std::vector<std::wstring>{L"ActionAborted ImportantMostRecent refusal"}) << "taken=" << taken;
        EXPECT_EQ(alerted, (std::vector<std::pair<HWND, LONG>>{{field.Handle(), 1}})) << "taken=" << taken;
    }
    UnhookWinEvent(hook);
    notifyThrough(nullptr);
}

namespace {

// What the screen shows of a window's client area, read back from the screen,
// as the look measures read a shot. Taking it stays here: it is the
// system's screen, read through GDI.
struct Shot {
    explicit Shot(HWND window)
    {
        RECT client{};
        GetClientRect(window, &client);
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        width = client.right;
        height = client.bottom;
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        const HDC screen = GetDC(nullptr);
        const HDC memory = CreateCompatibleDC(screen);
        const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        const HGDIOBJ before = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
        GdiFlush();
        const auto* pixels = static_cast<const DWORD*>(bits);
        this->pixels.assign(pixels, pixels + std::size_t(width) * std::size_t(height));
        SelectObject(memory, before);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
    }
    forms::Colour at(int x, int y) const
    {
        const DWORD p = pixels[std::size_t(std::clamp(y, 0, height - 1)) * std::size_t(width) + std::size_t(std::clamp(x, 0, width - 1))];
        return {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)};
    }
    int width = 0, height = 0;
    std::vector<DWORD> pixels;
};

// The screen once it has stopped changing: what the form drew has reached it.
Shot settledShot(HWND window)
{
    Shot shot(window);
    for (int tries = 0; tries < 100; ++tries) {
        pump();
        Shot again(window);
        if (again.pixels == shot.pixels)
            break;
        shot = std::move(again);
    }
    return shot;
}

// A control's window, frame included, in its form's client coordinates.
looks::Area placeOf(HWND control)
{
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return {int(r.left), int(r.top), int(r.right) - 1, int(r.bottom) - 1};
}

}  // namespace

// Read back from the screen: selected text at 4.5:1, a field's frame at
// 3:1 against the window and the field, and the focused control ringed just
// outside, 2 pixels thick, at 3:1 against what is there without the focus.
TEST(Look, ReadBackFromTheScreen)
{
    int argc = 0;
    TApplication application(argc, nullptr);
    TForm form("Form1", {40, 40, 260, 200}, "form");
    TEdit field(&form, "edBinarni", {16, 16, 200, 28}, "10001000");
    TEdit other(&form, "edHex", {16, 60, 200, 28}, "88");
    TButton button(&form, "Button1", {16, 104, 75, 25}, "Konvert");
    ShowWindow(form.Handle(), SW_SHOW);
    SetForegroundWindow(form.Handle());
    // The system's colours, then a pale selection set while the form is open.
    const int highlight = COLOR_HIGHLIGHT;
    const COLORREF systems = GetSysColor(highlight), pale = RGB(0xF8, 0xE4, 0x5C);
    for (const COLORREF selectionColour : {systems, pale}) {
        SetSysColors(1, &highlight, &selectionColour);
        SetFocus(field.Handle());
        field.SelectAll();
        const Shot focused = settledShot(form.Handle());
        SetFocus(button.Handle());
        const Shot unfocused = settledShot(form.Handle());

        // The selection, as the field is drawn with the focus.
        const std::optional<double> selected = looks::selectedTextContrast(focused, placeOf(field.Handle()), 1);
        ASSERT_TRUE(selected);
        const double text = *selected;
        // The frame against the window 5 pixels out, past the ring: this test's own distance, kept so that its figures
        // stay those measured before (the Qt test looks 4 out at scale 1, the ring's width and 2, scaled).
        const double frame = std::min(looks::frameContrast(unfocused, placeOf(field.Handle()), 5, 1),
                                      looks::frameContrast(unfocused, placeOf(other.Handle()), 5, 1));
        const double ring = std::min(looks::ringContrast(focused, unfocused, placeOf(field.Handle()), forms::FocusRingWidth),
                                     looks::ringContrast(unfocused, focused, placeOf(button.Handle()), forms::FocusRingWidth));
        std::printf("selected text %.2f:1, frame %.2f:1, focus ring %.2f:1 against the unfocused state\n", text, frame, ring);
        EXPECT_GE(text, forms::TextContrast) << "selection " << std::hex << selectionColour;
        EXPECT_GE(frame, forms::ControlContrast) << "selection " << std::hex << selectionColour;
        EXPECT_GE(ring, forms::ControlContrast) << "selection " << std::hex << selectionColour;
    }
    SetSysColors(1, &highlight, &systems);
}

namespace {

// The desktop's text as the system has it (its size is that of the message
// font) and the screen's dpi; `read` false when the system did not say.
struct DesktopText {
    NONCLIENTMETRICSW metrics{};
    int dpi = 0;
    bool read = false;

    // The same with the desktop's text `points` large.
    NONCLIENTMETRICSW ofPoints(int points) const
    {
        NONCLIENTMETRICSW sized = metrics;
        sized.lfMessageFont.lfHeight = -MulDiv(points, dpi, 72);
        return sized;
    }
};

DesktopText desktopText()
{
    DesktopText text;
    text.metrics.cbSize = sizeof text.metrics;
    text.read = SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof text.metrics, &text.metrics, 0);
    const HDC screen = GetDC(nullptr);
    text.dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return text;
}

// The desktop's text set to `metrics` for this session, and `form` told as
// Windows tells every window: Wine tells windows of a change only when it
// is saved for later sessions too.
void changeDesktopText(HWND form, NONCLIENTMETRICSW metrics)
{
    SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    SendMessageW(form, WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, LPARAM(L"WindowMetrics"));
}

}  // namespace

// Text made larger on the desktop (Windows' "Make text bigger" grows the
// system's fonts) draws the form larger by as much: a form made then, and
// an open form when the setting changes.
TEST(Look, TheDesktopsTextSizeScalesTheForm)
{
    int argc = 0;
    TApplication application(argc, nullptr);
    const DesktopText desktop = desktopText();
    ASSERT_TRUE(desktop.read);
    NONCLIENTMETRICSW usual = desktop.metrics;
    NONCLIENTMETRICSW larger = desktop.ofPoints(18);  // twice Windows' 9 points
    const int dpi = desktop.dpi;
    const auto sizes = [](const TForm& form, const TEdit& field) {
        RECT f{}, w{};
        GetWindowRect(field.Handle(), &f);
        GetWindowRect(form.Handle(), &w);
        return std::vector<long>{f.right - f.left, f.bottom - f.top, w.right - w.left};
    };
    const std::vector<long> designed{MulDiv(200, dpi, 96), MulDiv(28, dpi, 96), MulDiv(260, dpi, 96)};
    const std::vector<long> doubled{MulDiv(400, dpi, 96), MulDiv(56, dpi, 96), MulDiv(520, dpi, 96)};
    // For this session only.
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof larger, &larger, 0));
    {
        TForm form("Form1", {40, 40, 260, 200}, "form");
        TEdit field(&form, "edBinarni", {16, 16, 200, 28}, "0");
        EXPECT_EQ(sizes(form, field), doubled) << "made with large text";
    }
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof usual, &usual, 0));
    TForm form("Form1", {40, 40, 260, 200}, "form");
    TEdit field(&form, "edBinarni", {16, 16, 200, 28}, "0");
    ShowWindow(form.Handle(), SW_SHOW);
    pump();
    EXPECT_EQ(sizes(form, field), designed);
    changeDesktopText(form.Handle(), larger);
    pump();
    EXPECT_EQ(sizes(form, field), doubled) << "open when the text grew";
    changeDesktopText(form.Handle(), usual);
    pump();
    EXPECT_EQ(sizes(form, field), designed) << "open when it went back";
}

namespace {

// The raster faces of MS Sans Serif, by the height of their characters.
std::vector<int> rasterFaces()
{
    std::vector<int> heights;
    LOGFONTW family{};
    family.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(family.lfFaceName, L"MS Sans Serif", LF_FACESIZE);
    const HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(
        screen, &family,
        [](const LOGFONTW*, const TEXTMETRICW* metrics, DWORD type, LPARAM found) CALLBACK -> int {
            if (type & RASTER_FONTTYPE)
                reinterpret_cast<std::vector<int>*>(found)->push_back(int(metrics->tmHeight - metrics->tmInternalLeading));
            return 1;
        },
        LPARAM(&heights), 0);
    ReleaseDC(nullptr, screen);
    return heights;
}

// What a control draws its text in: the face GDI gave, whether it is an
// outline (TrueType or vector) face, and the height of its characters.
struct Drawn {
    std::wstring face;
    bool outline;
    int height;
};

Drawn drawnIn(HWND control)
{
    const HDC dc = GetDC(control);
    const HGDIOBJ before = SelectObject(dc, HGDIOBJ(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, before);
    ReleaseDC(control, dc);
    return {face, (metrics.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) != 0,
            int(metrics.tmHeight - metrics.tmInternalLeading)};
}

}  // namespace

// MS Sans Serif is a raster font of a few sizes; at every other size the
// form is drawn in the outline face of the same design, never in a smaller
// face or one scaled up, at the size it asks. Under Wine, with Wine's own
// raster MS Sans Serif for 96 dpi (Wine does not find its own fonts in every
// build of it).
TEST(Look, TheFormsFontAtEveryScale)
{
    wchar_t data[MAX_PATH] = {};
    std::wstring wineFont;
    if (GetEnvironmentVariableW(L"WINEDATADIR", data, MAX_PATH)) {
        wineFont = std::wstring(data).substr(std::wstring_view(data).starts_with(L"\\??\\") ? 4 : 0) + L"\\fonts\\sserife.fon";
        ASSERT_GT(AddFontResourceExW(wineFont.c_str(), FR_PRIVATE, nullptr), 0) << Narrow(wineFont) << " (fonts-wine)";
    }
    const std::vector<int> faces = rasterFaces();
    ASSERT_FALSE(faces.empty()) << "no raster MS Sans Serif";
    int argc = 0;
    TApplication application(argc, nullptr);
    const DesktopText desktop = desktopText();
    ASSERT_TRUE(desktop.read);
    NONCLIENTMETRICSW usual = desktop.metrics;
    const struct {
        UINT dpi;
        int messagePoints;  // the desktop's text size; Windows' own is 9
        int height;         // of the characters the form asks for
    } cases[] = {
        {96, 9, 16}, {120, 9, 20}, {144, 9, 24}, {168, 9, 28}, {192, 9, 32}, {96, 12, 21}, {144, 12, 32},
    };
    TForm form("Form1", {40, 40, 260, 200}, "form");
    TLabel label(&form, "Label1", {16, 16, 100, 20}, "Dekadni");
    TEdit field(&form, "edDekadni", {16, 40, 200, 28}, "-32768");
    ShowWindow(form.Handle(), SW_SHOW);
    pump();
    for (const auto& c : cases) {
        changeDesktopText(form.Handle(), desktop.ofPoints(c.messagePoints));
        RECT place{};
        GetWindowRect(form.Handle(), &place);
        SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi), LPARAM(&place));
        pump();
        const bool raster = std::find(faces.begin(), faces.end(), c.height) != faces.end();
        for (const HWND control : {label.Handle(), field.Handle()}) {
            const Drawn drawn = drawnIn(control);
            const std::string what = std::to_string(c.dpi) + " dpi, text " + std::to_string(c.messagePoints) + " pt: "
                                   + Narrow(drawn.face) + (drawn.outline ? " outline " : " raster ") + std::to_string(drawn.height);
            if (control == field.Handle())
                std::printf("%s (asked %d)\n", what.c_str(), c.height);
            EXPECT_EQ(drawn.outline, !raster) << what;
            if (raster) {
                EXPECT_EQ(drawn.face, L"MS Sans Serif") << what;
                EXPECT_EQ(drawn.height, c.height) << what;
            } else {
                EXPECT_NEAR(drawn.height, c.height, 1) << what;  // an outline face's rounding
            }
        }
    }
    SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof usual, &usual, 0);
    if (!wineFont.empty())
        RemoveFontResourceExW(wineFont.c_str(), FR_PRIVATE, nullptr);
}

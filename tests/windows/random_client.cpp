// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

// A client of the program that calls everything through MSAA and messages at
// random, from the seed KONVERT_RANDOM_SEED names, for KONVERT_RANDOM_SECONDS
// (40 unless set).

#include "driver.h"

#include <oleacc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace driver;

namespace {

class RandomClient : public StartedProgram {};

}  // namespace

// A client that calls every IAccessible method of every object of the
// program, and writes through MSAA and messages, at random from `seed` for
// `seconds`. After each call: the program answers, every field holds
// nothing that neither the program nor the client could have put there and
// no line break, a write that failed changed nothing; and when a
// Tab leaves a field without a box, the other three fields show one word.
// Boxes are closed as they come, by a thread of their own, since a call
// through MSAA waits for them.
TEST_F(RandomClient, EveryCallIsAnsweredAndNoFieldHoldsWhatNobodyWrote)
{
    const char* const seedText = std::getenv("KONVERT_RANDOM_SEED");
    ASSERT_TRUE(seedText) << "KONVERT_RANDOM_SEED names the seed";
    const auto seed = unsigned(std::strtoul(seedText, nullptr, 10));
    const char* const limit = std::getenv("KONVERT_RANDOM_SECONDS");
    const double seconds = limit ? std::atof(limit) : 40;
    std::mt19937 random(seed);
    const auto pick = [&](auto n) { return decltype(n)(std::uniform_int_distribution<long long>(0, (long long)n - 1)(random)); };
    // What the program writes (digits, and U+FFFD for half a surrogate pair
    // pasted), and every character sent.
    std::wstring sent = L"0123456789abcdefABCDEF-\ufffd";

    // Boxes, closed as they come.
    std::atomic<int> boxes{0};
    std::atomic<bool> done{false};
    std::thread closer([&] {
        while (!done) {
            if (const HWND window = box().window) {
                ++boxes;
                PostMessageW(window, WM_COMMAND, IDOK, 0);
            }
            Sleep(50);
        }
    });

    const auto randomText = [&] {
        static const std::wstring pieces[] = {L"0",  L"1",       L"7",    L"9",        L"-",    L"+",      L"f",    L"A",
                                              L"x",  L"0x",      L"0b",   L" ",        L"_",    L"'",      L"\r\n", L"\n",
                                              L"\t", L"\u2212",  L"\u00e9", L"\U0001F600", L"\xd800", L"\xdc00", L"h", L"$"};
        std::wstring text;
        const int length = pick(10) == 0 ? 4090 + pick(12) : pick(12) == 0 ? pick(5001) : pick(9);
        while (int(text.size()) < length)
            text += pieces[pick(std::size(pieces))];
        return text;
    };
    const auto randomChild = [&] {
        VARIANT child;
        VariantInit(&child);
        static const LONG ids[] = {CHILDID_SELF, CHILDID_SELF, CHILDID_SELF, 1, 2, -1, -4, 0x7fffffff, LONG(0x80000000)};
        switch (pick(8)) {
        case 0:
            break;  // VT_EMPTY
        case 1:
            child.vt = VT_BSTR;
            child.bstrVal = SysAllocString(L"1");
            break;
        default:
            child.vt = VT_I4;
            child.lVal = ids[pick(std::size(ids))];
        }
        return child;
    };

    const DWORD began = GetTickCount();
    int calls = 0;
    while (GetTickCount() - began < DWORD(seconds * 1000) && !HasFailure()) {
        // An object: a control's own, the window's, a refusal alert's, or
        // one nobody has.
        std::vector<HWND> windows = edits;
        windows.push_back(button);
        windows.push_back(form);
        const HWND window = windows[pick(windows.size())];
        static const LONG objects[] = {OBJID_CLIENT, OBJID_CLIENT, OBJID_CLIENT, OBJID_WINDOW, 1, 1, 2, -100};
        const LONG object = objects[pick(std::size(objects))];
        const int edit = int(std::find(edits.begin(), edits.end(), window) - edits.begin());
        const std::vector<std::wstring> before = texts();
        std::wstring written = randomText();
        // Now and then no text at all: a null pointer or BSTR, which the
        // calls allow.
        const bool none = pick(20) == 0;
        if (none)
            written.clear();
        std::wstring call;
        bool refused = false;
        const int boxesBefore = boxes;

        const int kind = pick(10);
        if (kind == 0 && edit < 4) {
            sent += written;
            call = L"WM_SETTEXT";
            DWORD_PTR result = 0;
            SendMessageTimeoutW(window, WM_SETTEXT, 0, none ? 0 : LPARAM(written.c_str()), SMTO_NORMAL, 10000, &result);
            refused = result == FALSE;
        } else if (kind == 1 && edit < 4) {
            sent += written;
            call = L"EM_REPLACESEL";
            DWORD_PTR result = 0;
            SendMessageTimeoutW(window, EM_REPLACESEL, TRUE, none ? 0 : LPARAM(written.c_str()), SMTO_NORMAL, 10000, &result);
        } else {
            IAccessible* found = nullptr;
            if (FAILED(AccessibleObjectFromWindow(window, DWORD(object), IID_IAccessible, reinterpret_cast<void**>(&found)))
                || !found) {
                continue;
            }
            VARIANT child = randomChild();
            BSTR out = nullptr;
            VARIANT answer;
            VariantInit(&answer);
            IDispatch* dispatch = nullptr;
            long a = 0, b = 0, c = 0, d = 0;
            HRESULT result = S_OK;
            switch (pick(22)) {
            case 0: call = L"get_accName"; result = found->get_accName(child, &out); break;
            case 1: call = L"get_accValue"; result = found->get_accValue(child, &out); break;
            case 2: call = L"get_accDescription"; result = found->get_accDescription(child, &out); break;
            case 3: call = L"get_accHelp"; result = found->get_accHelp(child, &out); break;
            case 4: call = L"get_accKeyboardShortcut"; result = found->get_accKeyboardShortcut(child, &out); break;
            case 5: call = L"get_accDefaultAction"; result = found->get_accDefaultAction(child, &out); break;
            case 6: call = L"get_accRole"; result = found->get_accRole(child, &answer); break;
            case 7: call = L"get_accState"; result = found->get_accState(child, &answer); break;
            case 8: call = L"get_accChildCount"; result = found->get_accChildCount(&a); break;
            case 9: call = L"get_accChild"; result = found->get_accChild(child, &dispatch); break;
            case 10: call = L"get_accParent"; result = found->get_accParent(&dispatch); break;
            case 11: call = L"get_accFocus"; result = found->get_accFocus(&answer); break;
            case 12: call = L"get_accSelection"; result = found->get_accSelection(&answer); break;
            case 13: call = L"accLocation"; result = found->accLocation(&a, &b, &c, &d, child); break;
            case 14: call = L"accNavigate"; result = found->accNavigate(long(pick(12)) - 2, child, &answer); break;
            case 15: call = L"accHitTest"; result = found->accHitTest(long(pick(3000)) - 1000, long(pick(3000)) - 1000, &answer); break;
            case 16: call = L"accSelect"; result = found->accSelect(long(pick(64)) - 1, child); break;
            case 17: call = L"accDoDefaultAction"; result = found->accDoDefaultAction(child); break;
            case 18: {
                call = L"put_accName";
                const BSTR name = SysAllocStringLen(written.data(), UINT(written.size()));
                result = found->put_accName(child, name);
                SysFreeString(name);
                break;
            }
            case 19: {
                // Late bound, with a property of IAccessible's or none.
                call = L"Invoke";
                static const DISPID ids[] = {-5000, -5003, -5004, -5005, -5006, -5012, -5013, -5018, 0, 1234};
                static const WORD flags[] = {DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT, DISPATCH_METHOD};
                VARIANT arguments[2];
                arguments[0] = randomChild();
                VariantInit(&arguments[1]);
                DISPPARAMS parameters{arguments, nullptr, UINT(pick(3)), 0};
                result = found->Invoke(ids[pick(std::size(ids))], IID_NULL, LOCALE_USER_DEFAULT, flags[pick(3)], &parameters,
                                       &answer, nullptr, nullptr);
                VariantClear(&arguments[0]);
                break;
            }
            default: {
                sent += written;
                call = L"put_accValue";
                const BSTR value = none ? nullptr : SysAllocStringLen(written.data(), UINT(written.size()));
                result = found->put_accValue(child, value);
                SysFreeString(value);
                refused = FAILED(result);
                break;
            }
            }
            (void)result;
            SysFreeString(out);
            VariantClear(&answer);
            VariantClear(&child);
            if (dispatch)
                dispatch->Release();
            found->Release();
        }
        ++calls;
        // What the call posted (a click, a focus change) is done before
        // the fields are read.
        WaitForInputIdle(process.hProcess, 5000);
        const std::string where = "seed " + std::to_string(seed) + ", call " + std::to_string(calls) + ": " + narrow(call)
                                + " on object " + std::to_string(object) + " of window " + std::to_string(edit) + " with \""
                                + narrow(written.substr(0, 40)) + "\" (" + std::to_string(written.size()) + ")";

        DWORD_PTR ignored = 0;
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0
            || !SendMessageTimeoutW(form, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored)) {
            ADD_FAILURE() << where << ": the program answers";
            break;
        }
        const std::vector<std::wstring> now = texts();
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (now[i].find_first_not_of(sent) != std::wstring::npos || now[i].find_first_of(L"\r\n") != std::wstring::npos) {
                EXPECT_EQ(now[i], before[i]) << where << ": field " << i << " holds what could be written there";
            }
        }
        if (refused && boxes == boxesBefore) {
            EXPECT_EQ(now, before) << where << ": refused, it changed nothing";
        }

        if (pick(10) == 0) {
            // Tab from the focused field: leaving it converts, unless a
            // box or a silent refusal keeps the focus there.
            const HWND left = focus();
            SetForegroundWindow(form);
            const bool isEdit = std::find(edits.begin(), edits.end(), left) != edits.end();
            const int length = isEdit ? int(text(left).size()) : 0;
            if (length)
                SendMessageW(left, EM_SETSEL, WPARAM(length), LPARAM(length));
            press(VK_TAB);
            // Taken, the Tab moves the focus, opens a box or selects the
            // text again (an empty text cannot be).
            const std::wstring caret = std::to_wstring(length) + L"-" + std::to_wstring(length);
            waitFor([&] { return focus() != left || boxes != boxesBefore || (length && selection(left) != caret); },
                    length ? 10000 : 1000);
            waitFor([this] { return box().window == nullptr; });
            const int index = int(std::find(edits.begin(), edits.end(), left) - edits.begin());
            if (index < 4 && focus() != left && boxes == boxesBefore) {
                const std::vector<std::wstring> shown = texts();
                const std::wstring source = shown[index == 1 ? 0 : 1];
                const long word = (std::wcstol(source.c_str(), nullptr, 10) % 65536 + 65536) % 65536;
                wchar_t binary[17] = {}, hex[5] = {};
                for (int bit = 0; bit < 16; ++bit)
                    binary[bit] = (word >> (15 - bit)) & 1 ? L'1' : L'0';
                std::swprintf(hex, 5, L"%04lx", word);
                std::vector<std::wstring> wanted = {std::to_wstring(word > 32767 ? word - 65536 : word), std::to_wstring(word),
                                                    binary, hex};
                std::vector<std::wstring> got = shown;
                got[index] = wanted[index] = L"(left)";
                for (auto& t : got)
                    for (auto& ch : t)
                        ch = wchar_t(std::towlower(ch));
                EXPECT_EQ(got, wanted) << where << ", then Tab: the fields show one word";
            }
        }
    }
    done = true;
    closer.join();
    std::printf("random client: %d calls, %d boxes, seed %u\n", calls, int(boxes), seed);
}

// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

// The Windows program driven as a user drives it: keys and clicks sent with
// SendInput, the fields, selections, focus and boxes read back through the
// Windows API from another process. Run by Wine on an X display:
//   driver.exe KONVERT.EXE
// Prints a line for each check and "N passed, M failed"; exits with 0 only
// when every check passed and the program ended with exit code 0.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>

#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

int passed = 0;
int failed = 0;

std::string narrow(const std::wstring& text)
{
    std::string out;
    for (const wchar_t c : text)
        out += c < 128 ? char(c) : '?';
    return out;
}

template <class T>
void expect(const char* what, const T& actual, const T& wanted, const std::function<std::string(const T&)>& show)
{
    if (actual == wanted) {
        ++passed;
        std::printf("ok   %s\n", what);
    } else {
        ++failed;
        std::printf("FAIL %s: got %s, wanted %s\n", what, show(actual).c_str(), show(wanted).c_str());
    }
    std::fflush(stdout);
}

void expect(const char* what, const std::wstring& actual, const std::wstring& wanted)
{
    expect<std::wstring>(what, actual, wanted, [](const std::wstring& s) { return '"' + narrow(s) + '"'; });
}

void expect(const char* what, const std::vector<std::wstring>& actual, const std::vector<std::wstring>& wanted)
{
    expect<std::vector<std::wstring>>(what, actual, wanted, [](const std::vector<std::wstring>& list) {
        std::string out = "[";
        for (const auto& s : list)
            out += '"' + narrow(s) + "\" ";
        return out + "]";
    });
}

void expect(const char* what, const std::vector<std::vector<std::wstring>>& actual,
            const std::vector<std::vector<std::wstring>>& wanted)
{
    expect<std::vector<std::vector<std::wstring>>>(what, actual, wanted, [](const std::vector<std::vector<std::wstring>>& lists) {
        std::string out = "[";
        for (const auto& list : lists) {
            out += "[";
            for (const auto& s : list)
                out += '"' + narrow(s) + "\" ";
            out += "] ";
        }
        return out + "]";
    });
}

void expect(const char* what, bool actual, bool wanted)
{
    expect<bool>(what, actual, wanted, [](const bool& b) { return std::string(b ? "true" : "false"); });
}

// Waits `milliseconds`, handling this thread's messages meanwhile: the
// accessibility events of the program arrive as messages.
void pause(int milliseconds)
{
    const DWORD until = GetTickCount() + DWORD(milliseconds);
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(10);
    } while (LONG(until - GetTickCount()) > 0);
}

bool waitFor(const std::function<bool()>& condition, int milliseconds = 3000)
{
    for (int waited = 0; waited < milliseconds; waited += 50) {
        if (condition())
            return true;
        pause(50);
    }
    return condition();
}

void settle() { pause(400); }

HWND form = nullptr;
DWORD thread = 0;
std::vector<HWND> edits;
HWND button = nullptr;

std::wstring text(HWND window)
{
    wchar_t buffer[8192] = {};
    SendMessageW(window, WM_GETTEXT, WPARAM(std::size(buffer)), LPARAM(buffer));
    return buffer;
}

std::vector<std::wstring> texts()
{
    std::vector<std::wstring> all;
    for (HWND edit : edits)
        all.push_back(text(edit));
    return all;
}

HWND focus()
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(thread, &info);
    return info.hwndFocus;
}

// The selection of an edit as "start-end".
std::wstring selection(HWND edit)
{
    const auto packed = DWORD(SendMessageW(edit, EM_GETSEL, 0, 0));
    return std::to_wstring(LOWORD(packed)) + L"-" + std::to_wstring(HIWORD(packed));
}

void send(std::vector<INPUT> inputs)
{
    SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
    pause(60);
}

INPUT key(WORD virtualKey, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    if (virtualKey == VK_INSERT || virtualKey == VK_DELETE || virtualKey == VK_HOME || virtualKey == VK_END)
        input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    return input;
}

// Presses `virtualKey` with the modifiers held.
void press(WORD virtualKey, std::vector<WORD> modifiers = {})
{
    std::vector<INPUT> inputs;
    for (WORD m : modifiers)
        inputs.push_back(key(m, false));
    inputs.push_back(key(virtualKey, false));
    inputs.push_back(key(virtualKey, true));
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
        inputs.push_back(key(*m, true));
    send(inputs);
}

// Types characters as a keyboard layout would deliver them.
void type(const std::wstring& characters)
{
    for (const wchar_t c : characters) {
        INPUT down{};
        down.type = INPUT_KEYBOARD;
        down.ki.wScan = c;
        down.ki.dwFlags = KEYEVENTF_UNICODE;
        INPUT up = down;
        up.ki.dwFlags |= KEYEVENTF_KEYUP;
        send({down, up});
    }
}

// The mouse over the middle of `window`, with the buttons given pressed and
// released there (none: it only moves there).
void mouse(HWND window, std::vector<DWORD> buttons)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    const int x = (rect.left + rect.right) / 2;
    const int y = (rect.top + rect.bottom) / 2;
    SetCursorPos(x, y);
    if (buttons.empty())
        buttons.push_back(0);
    std::vector<INPUT> inputs(buttons.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        inputs[i].type = INPUT_MOUSE;
        inputs[i].mi.dx = x * 65536 / GetSystemMetrics(SM_CXSCREEN);
        inputs[i].mi.dy = y * 65536 / GetSystemMetrics(SM_CYSCREEN);
        inputs[i].mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | buttons[i];
    }
    send(inputs);
    settle();
}

void click(HWND window, DWORD down, DWORD up) { mouse(window, {down, up}); }

void setClipboard(const std::wstring& value)
{
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    const HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (value.size() + 1) * sizeof(wchar_t));
    auto* copy = static_cast<wchar_t*>(GlobalLock(data));
    std::copy(value.c_str(), value.c_str() + value.size() + 1, copy);
    GlobalUnlock(data);
    SetClipboardData(CF_UNICODETEXT, data);
    CloseClipboard();
}

// The message box on screen, if any: its caption, its text and whether it
// shows an icon.
struct Box {
    HWND window = nullptr;
    std::wstring caption, message;
    bool icon = false;
};

Box box()
{
    Box found;
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM result) {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (std::wstring(name) != L"#32770" || !IsWindowVisible(window))
                return TRUE;
            auto& box = *reinterpret_cast<Box*>(result);
            box.window = window;
            box.caption = text(window);
            box.message = text(GetDlgItem(window, 0xffff));
            // Windows numbers the box's icon 20, Wine 0x440.
            for (const int id : {0x14, 0x440})
                if (const HWND icon = GetDlgItem(window, id); icon && SendMessageW(icon, STM_GETICON, 0, 0) != 0)
                    box.icon = true;
            return FALSE;
        },
        LPARAM(&found));
    return found;
}

bool centredOnScreen(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    const int dx = (rect.left + rect.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2;
    const int dy = (rect.top + rect.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2;
    return dx * dx + dy * dy <= 4;
}

void selectAllIn(HWND edit)
{
    SendMessageW(edit, EM_SETSEL, 0, -1);
}

// What a screen reader learns of a window through MSAA, asked from this
// process: name, role, value and description, each "-" where it has none.
std::vector<std::wstring> accessible(HWND window, LONG object = OBJID_CLIENT)
{
    IAccessible* found = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, DWORD(object), IID_IAccessible, reinterpret_cast<void**>(&found))) || !found)
        return {L"no object"};
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    using Getter = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, BSTR*);
    const auto string = [&](Getter get) {
        BSTR value = nullptr;
        const HRESULT result = (found->*get)(self, &value);
        std::wstring text = SUCCEEDED(result) && value ? std::wstring(value) : L"-";
        SysFreeString(value);
        return text;
    };
    std::vector<std::wstring> answers;
    answers.push_back(string(&IAccessible::get_accName));
    VARIANT role{};
    answers.push_back(SUCCEEDED(found->get_accRole(self, &role)) && role.vt == VT_I4 ? std::to_wstring(role.lVal) : L"-");
    answers.push_back(string(&IAccessible::get_accValue));
    answers.push_back(string(&IAccessible::get_accDescription));
    found->Release();
    return answers;
}

// Sets the value of an edit (or of another of its objects) as a screen
// reader or dictation tool does.
HRESULT setValue(HWND window, const std::wstring& value, LONG object = OBJID_CLIENT)
{
    IAccessible* found = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, DWORD(object), IID_IAccessible, reinterpret_cast<void**>(&found))) || !found)
        return E_FAIL;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    const BSTR text = SysAllocString(value.c_str());
    const HRESULT result = found->put_accValue(self, text);
    SysFreeString(text);
    found->Release();
    return result;
}

// The windows that got the focus, as the system told this process.
std::vector<HWND> focusEvents;

void CALLBACK focusEvent(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD)
{
    if (object == OBJID_CLIENT && child == CHILDID_SELF)
        focusEvents.push_back(window);
}

// What the system told this process of alerts: each alert object's name
// and role.
std::vector<std::vector<std::wstring>> alerts;

void CALLBACK alertEvent(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD)
{
    IAccessible* alert = nullptr;
    VARIANT which{};
    if (FAILED(AccessibleObjectFromEvent(window, DWORD(object), DWORD(child), &alert, &which)) || !alert) {
        alerts.push_back({L"no object"});
        return;
    }
    BSTR name = nullptr;
    VARIANT role{};
    const bool named = SUCCEEDED(alert->get_accName(which, &name)) && name;
    const bool hasRole = SUCCEEDED(alert->get_accRole(which, &role)) && role.vt == VT_I4;
    alerts.push_back({named ? std::wstring(name) : L"-", hasRole ? std::to_wstring(role.lVal) : L"-"});
    SysFreeString(name);
    alert->Release();
}

// The form's tooltip window that shows why a paste was refused, if one is
// on screen below `edit`.
bool refusalShownUnder(HWND edit)
{
    RECT field{};
    GetWindowRect(edit, &field);
    for (HWND tip = FindWindowExW(nullptr, nullptr, L"tooltips_class32", nullptr); tip;
         tip = FindWindowExW(nullptr, tip, L"tooltips_class32", nullptr)) {
        RECT shown{};
        GetWindowRect(tip, &shown);
        if (GetWindow(tip, GW_OWNER) == form && IsWindowVisible(tip) && shown.top >= field.bottom - 2
            && shown.top <= field.bottom + 30 && shown.left >= field.left - 30 && shown.left <= field.right)
            return true;
    }
    return false;
}

// On a screen too small for the window as designed at this DPI: it is
// moved, not shrunk, to show as much as it can, its title bar first.
int smallScreen(const wchar_t* program)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + std::wstring(program) + L"\"";
    if (!CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::printf("cannot start the program: error %lu\n", GetLastError());
        return 1;
    }
    waitFor([] { return (form = FindWindowW(L"KonvertForm", nullptr)) != nullptr && IsWindowVisible(form); }, 15000);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT frame{};
    GetWindowRect(form, &frame);
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const auto number = std::function<std::string(const int&)>([](const int& n) { return std::to_string(n); });
    expect("the screen is at 192 dpi", dpi, 192, number);
    expect("the window keeps its designed size at 192 dpi",
           std::vector<std::wstring>{std::to_wstring(frame.right - frame.left), std::to_wstring(frame.bottom - frame.top)},
           {L"454", L"740"});
    expect("... with its title bar at the top of the work area", int(frame.top), int(work.top), number);
    expect("... and its right edge on the screen", frame.right <= work.right && frame.left >= work.left, true);
    PostMessageW(form, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 1);
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t* argv[])
{
    if (argc == 3 && std::wstring(argv[1]) == L"--small-screen")
        return smallScreen(argv[2]);
    if (argc != 2) {
        std::puts("usage: driver [--small-screen] KONVERT.EXE");
        return 2;
    }
    // The program gets handles of its own: inherited ones would keep the
    // pipe that reads this driver's output open.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                   OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
    if (!CreateProcessW(argv[1], command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        std::printf("cannot start the program: error %lu\n", GetLastError());
        return 1;
    }
    // Found once shown: by then every control is made.
    waitFor([] { return (form = FindWindowW(L"KonvertForm", L"DAZUDOV IRIVEDAZOZ")) != nullptr && IsWindowVisible(form); },
            15000);
    if (!form || !IsWindowVisible(form)) {
        std::puts("the window never came");
        TerminateProcess(process.hProcess, 1);
        return 1;
    }
    thread = GetWindowThreadProcessId(form, nullptr);
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[32] = {};
        GetClassNameW(child, name, 32);
        if (std::wstring(name) == L"Edit")
            edits.push_back(child);
        else if (std::wstring(name) == L"Button")
            button = child;
    }
    SetForegroundWindow(form);
    waitFor([] { return focus() == edits.at(0); });

    // What a screen reader learns of each control through MSAA, asked from
    // this process: name (the label before an edit), role, value and what
    // the field takes.
    CoInitialize(nullptr);
    const wchar_t* const names[] = {L"Oznacen dekadni", L"Neoznacen dekadni", L"Binarni", L"Heksadekadni"};
    const wchar_t* const takes[] = {L"\u221232768 \u2026 32767", L"0 \u2026 65535", L"up to 16 binary digits",
                                    L"up to 4 hexadecimal digits"};
    for (std::size_t i = 0; i < edits.size(); ++i) {
        const std::string what = "MSAA: name, role, value and description of field " + std::to_string(i);
        expect(what.c_str(), accessible(edits[i]), {names[i], std::to_wstring(ROLE_SYSTEM_TEXT), L"0", takes[i]});
    }
    expect("MSAA: name and role of the button", std::vector<std::wstring>(accessible(button)).at(0) + L" "
               + accessible(button).at(1), L"Konvert " + std::to_wstring(ROLE_SYSTEM_PUSHBUTTON));
    expect("MSAA: the window's name is its title", accessible(form, OBJID_WINDOW).at(0), L"DAZUDOV IRIVEDAZOZ");
    DWORD processId = 0;
    GetWindowThreadProcessId(form, &processId);
    const HWINEVENTHOOK hook
        = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, focusEvent, processId, 0, WINEVENT_OUTOFCONTEXT);

    expect("at start, all four read 0", texts(), {L"0", L"0", L"0", L"0"});
    expect("at start, the signed field has the focus", focus() == edits[0], true);
    expect("... with its 0 selected", selection(edits[0]), L"0-1");

    // Each field's description is its tooltip: the form's one tooltip window
    // holds a tool for every field and shows when the mouse rests on one.
    HWND tips = nullptr;
    waitFor([&] {  // the form's tooltip window of the fields' descriptions, not that of a refused paste
        for (tips = FindWindowExW(nullptr, nullptr, L"tooltips_class32", nullptr); tips;
             tips = FindWindowExW(nullptr, tips, L"tooltips_class32", nullptr))
            if (GetWindow(tips, GW_OWNER) == form && SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0) > 1)
                return true;
        return false;
    });
    expect("the form has a tooltip for each field", tips ? int(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0)) : 0, 4,
           std::function<std::string(const int&)>([](const int& n) { return std::to_string(n); }));
    mouse(edits[2], {});
    expect("... shown when the mouse rests on one", waitFor([&] { return tips && IsWindowVisible(tips); }), true);
    mouse(button, {});

    type(L"-1");
    press(VK_TAB);
    settle();
    expect("-1 and Tab", texts(), {L"-1", L"65535", L"1111111111111111", L"FFFF"});
    expect("Tab enters the unsigned field", focus() == edits[1], true);
    expect("... with its text selected", selection(edits[1]), L"0-5");
    expect("... which a screen reader hears of as a focus event", !focusEvents.empty() && focusEvents.back() == edits[1], true);
    expect("... and reads with its new value", accessible(edits[1]).at(2), L"65535");
    UnhookWinEvent(hook);

    // Characters sent as UTF-32 are typed through the filter too.
    for (const auto& [field, character] : {std::pair{0, WPARAM('x')}, {0, WPARAM('.')}, {0, WPARAM(0x1F600)}, {2, WPARAM('2')}})
        SendMessageW(edits[std::size_t(field)], WM_UNICHAR, character, 0);
    expect("WM_UNICHAR passes the filter", texts(), {L"-1", L"65535", L"1111111111111111", L"FFFF"});
    expect("... and is answered as understood", SendMessageW(edits[1], WM_UNICHAR, UNICODE_NOCHAR, 0) == TRUE, true);

    // Each field's filter: only its own digits (and signs in the signed one).
    const struct {
        int field;
        const wchar_t* typed;
        const wchar_t* kept;
    } filters[] = {{0, L"a-5 +x", L"-5+"}, {1, L"-12e3 ", L"123"}, {2, L"2101x", L"101"}, {3, L"g1aFz", L"1aF"}};
    for (const auto& f : filters) {
        click(edits[size_t(f.field)], MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
        selectAllIn(edits[size_t(f.field)]);
        press(VK_DELETE);
        type(f.typed);
        press(VK_RETURN);
        press(VK_ESCAPE);
        settle();
        const std::string what = "the filter of field " + std::to_string(f.field) + " keeps only its own characters";
        expect(what.c_str(), text(edits[size_t(f.field)]), f.kept);
        selectAllIn(edits[size_t(f.field)]);
        type(L"1");  // a text every field can leave
    }
    selectAllIn(edits[3]);
    type(L"1aF");
    // A refused key changes nothing, the selection included.
    selectAllIn(edits[3]);
    type(L"g");
    press('X', {VK_CONTROL});
    settle();
    expect("a refused key keeps the selected text", std::vector<std::wstring>{text(edits[3]), selection(edits[3])},
           {L"1aF", L"0-3"});

    // Ctrl+Backspace types 127 and Ctrl+A a control code: both refused, as
    // on Windows (Wine's edit would erase and select all by itself).
    SendMessageW(edits[3], EM_SETSEL, 3, 3);
    press(VK_BACK, {VK_CONTROL});
    press('A', {VK_CONTROL});
    settle();
    expect("Ctrl+Backspace and Ctrl+A change nothing", std::vector<std::wstring>{text(edits[3]), selection(edits[3])},
           {L"1aF", L"3-3"});
    press('H', {VK_CONTROL});
    settle();
    expect("Ctrl+H erases", text(edits[3]), L"1a");
    type(L"F");
    // A keypad key types its own character, Ctrl held or not (NumLock on).
    SendMessageW(edits[3], EM_SETSEL, 3, 3);
    const bool numLock = GetKeyState(VK_NUMLOCK) & 1;
    if (!numLock)
        press(VK_NUMLOCK);
    press(VK_NUMPAD2);
    press(VK_NUMPAD5, {VK_CONTROL});
    press(VK_NUMPAD9, {VK_CONTROL});
    settle();
    expect("keypad digits, with and without Ctrl, type their digits", text(edits[3]), L"1aF259");
    if (!numLock)
        press(VK_NUMLOCK);
    SendMessageW(edits[3], WM_SETTEXT, 0, LPARAM(L"1aF"));
    selectAllIn(edits[3]);

    // A click on Konvert leaves the hex field.
    press(VK_DELETE);
    type(L"7fff");
    click(button, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    expect("a click on Konvert leaves the hex field", texts(), {L"32767", L"32767", L"0111111111111111", L"7fff"});
    expect("... and the button has the focus", focus() == button, true);

    // The button's default action, as voice control and switch access click
    // it, is a click: the hex field is left first.
    click(edits[3], MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    selectAllIn(edits[3]);
    type(L"7ffe");
    {
        IAccessible* konvert = nullptr;
        HRESULT done = E_FAIL;
        if (SUCCEEDED(AccessibleObjectFromWindow(button, DWORD(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&konvert)))
            && konvert) {
            VARIANT self{};
            self.vt = VT_I4;
            self.lVal = CHILDID_SELF;
            done = konvert->accDoDefaultAction(self);
            konvert->Release();
        }
        waitFor([] { return focus() == button; });
        expect("Konvert's default action leaves the hex field, as a click does",
               std::vector<std::wstring>{SUCCEEDED(done) ? L"done" : L"failed", text(edits[0]), focus() == button ? L"Konvert" : L"elsewhere"},
               {L"done", L"32766", L"Konvert"});
    }

    // A silent refusal, which a screen reader hears of as an alert.
    click(edits[1], MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    selectAllIn(edits[1]);
    type(L"70000");
    const HWINEVENTHOOK alertHook
        = SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_SYSTEM_ALERT, nullptr, alertEvent, processId, 0, WINEVENT_OUTOFCONTEXT);
    press(VK_TAB);
    settle();
    UnhookWinEvent(alertHook);
    expect("a screen reader hears of the refusal as an alert", alerts,
           {{L"70000 does not fit: Neoznacen dekadni takes 0 \u2026 65535", std::to_wstring(ROLE_SYSTEM_ALERT)}});
    expect("70000 is refused silently", std::vector<std::wstring>{text(edits[1]), box().window ? L"box" : L"none"},
           {L"70000", L"none"});
    expect("... the focus stays", focus() == edits[1], true);
    expect("... with the text selected", selection(edits[1]), L"0-5");
    type(L"5");
    press(VK_TAB, {VK_SHIFT});
    settle();
    expect("then 5 and Shift+Tab converts", texts(), {L"5", L"5", L"0000000000000101", L"0005"});

    // Prekoracenje.
    type(L"40000");
    press(VK_TAB);
    waitFor([] { return box().window != nullptr; });
    const Box overflow = box();
    expect("40000 shows Prekoracenje", std::vector<std::wstring>{overflow.caption, overflow.message},
           {L"konvert", L"Prekoracenje"});
    expect("... with no icon", overflow.icon, false);
    expect("... centred on the screen", overflow.window && centredOnScreen(overflow.window), true);
    // Another program bringing the main window to the front leaves the box
    // the keyboard.
    SetForegroundWindow(form);
    settle();
    press(VK_RETURN);
    waitFor([] { return box().window == nullptr && focus() == edits[0]; });
    expect("closed with Return after the main window was brought forward, the focus is back in the signed field",
           focus() == edits[0], true);
    expect("... with 40000 selected", selection(edits[0]), L"0-5");
    expect("... and nothing converted", texts(), {L"40000", L"5", L"0000000000000101", L"0005"});

    // Another program (or assistive technology) moving the focus runs the
    // exit too, once that move is over: 40000 still gets Prekoracenje and
    // the focus back.
    const DWORD self = GetCurrentThreadId();
    AttachThreadInput(self, thread, TRUE);
    SetFocus(edits[3]);
    AttachThreadInput(self, thread, FALSE);
    waitFor([] { return box().window != nullptr; });
    expect("a focus moved by another program out of 40000 gets Prekoracenje", box().message, L"Prekoracenje");
    press(VK_RETURN);
    waitFor([] { return box().window == nullptr && focus() == edits[0]; });
    expect("... and then the focus back in the signed field with 40000 selected",
           std::vector<std::wstring>{focus() == edits[0] ? L"signed" : L"elsewhere", selection(edits[0])}, {L"signed", L"0-5"});

    // Switched away to another program and back (Alt+Tab) with
    // Prekoracenje open: once the box is closed, the keyboard is back in the
    // signed field, not in that other program.
    const HWND other = CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 620, 420, 300, 120,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    press(VK_TAB);
    waitFor([] { return box().window != nullptr; });
    SetForegroundWindow(other);
    settle();
    SetForegroundWindow(box().window);
    settle();
    press(VK_RETURN);
    waitFor([] { return box().window == nullptr && GetForegroundWindow() == form; });
    expect("switched away and back with Prekoracenje open, closing it gives the keyboard back to the signed field",
           std::vector<std::wstring>{GetForegroundWindow() == form ? L"Konvert" : L"elsewhere",
                                     focus() == edits[0] ? L"signed" : L"elsewhere", selection(edits[0])},
           {L"Konvert", L"signed", L"0-5"});
    DestroyWindow(other);
    SetForegroundWindow(form);
    waitFor([] { return GetForegroundWindow() == form && focus() == edits[0]; });

    // The error box for a pasted "1.5".
    setClipboard(L"1.5");
    press(VK_INSERT, {VK_SHIFT});
    press(VK_TAB);
    waitFor([] { return box().window != nullptr; });
    const Box error = box();
    expect("a pasted 1.5 shows the error box", std::vector<std::wstring>{error.caption, error.message},
           {L"konvert", L"'1.5' is not a valid integer value."});
    expect("... with the error icon", error.icon, true);
    press(VK_RETURN);
    waitFor([] { return box().window == nullptr; });
    settle();
    expect("... which changes nothing", texts(), {L"1.5", L"5", L"0000000000000101", L"0005"});
    expect("... and the focus is where it was going", focus() == edits[1], true);

    // After a refused move, nothing of a click of any button reaches the other field.
    click(edits[2], MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    selectAllIn(edits[2]);
    type(L"11111111111111111");
    setClipboard(L"ABC");
    const struct {
        const char* what;
        DWORD down, up;
    } buttons[] = {{"a left click after a refused move changes nothing", MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP},
                   {"a middle click after a refused move changes nothing", MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP},
                   {"a right click after a refused move changes nothing", MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP}};
    for (const auto& b : buttons) {
        click(edits[3], b.down, b.up);
        HWND menu = FindWindowW(L"#32768", nullptr);
        const bool menuOpen = menu && IsWindowVisible(menu);
        if (menuOpen)
            press(VK_ESCAPE);
        expect(b.what, std::vector<std::wstring>{text(edits[2]), text(edits[3]), focus() == edits[2] ? L"focus" : L"moved",
                                                 menuOpen ? L"menu" : L"no menu"},
               {L"11111111111111111", L"0005", L"focus", L"no menu"});
    }

    mouse(edits[3], {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP});
    {
        const HWND menu = FindWindowW(L"#32768", nullptr);
        const bool menuOpen = menu && IsWindowVisible(menu);
        if (menuOpen)
            press(VK_ESCAPE);
        expect("a right double click after a refused move changes nothing",
               std::vector<std::wstring>{text(edits[2]), text(edits[3]), focus() == edits[2] ? L"focus" : L"moved",
                                         menuOpen ? L"menu" : L"no menu"},
               {L"11111111111111111", L"0005", L"focus", L"no menu"});
    }

    // A right click on another field leaves this one first, then opens the
    // menu of the field it entered.
    selectAllIn(edits[2]);
    type(L"1");
    click(edits[3], MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    const bool menuOpen = waitFor([] {
        const HWND menu = FindWindowW(L"#32768", nullptr);
        return menu && IsWindowVisible(menu);
    });
    expect("a right click on another field converts, enters it and opens its menu",
           std::vector<std::wstring>{text(edits[3]), focus() == edits[3] ? L"focus" : L"stayed", menuOpen ? L"menu" : L"no menu"},
           {L"0001", L"focus", L"menu"});
    press(VK_ESCAPE);
    settle();

    // A cleaned paste, and one over the limit.
    selectAllIn(edits[3]);
    setClipboard(L"0xFF");
    press(VK_INSERT, {VK_SHIFT});
    settle();
    expect("a pasted 0xFF arrives as FF", text(edits[3]), L"FF");
    setClipboard(std::wstring(4097, L'1'));
    mouse(button, {});  // no field's own tooltip
    SendMessageW(edits[3], WM_PASTE, 0, 0);
    expect("a paste over the limit is refused whole", text(edits[3]), L"FF");
    expect("... and a tooltip under the field says why", waitFor([] { return refusalShownUnder(edits[3]); }), true);

    // A copied cell or line brings its line break: the field takes the line.
    click(edits[0], MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    selectAllIn(edits[0]);
    setClipboard(L"12\r\n");
    press(VK_INSERT, {VK_SHIFT});
    expect("a pasted \"12\\r\\n\" arrives as 12", text(edits[0]), L"12");
    selectAllIn(edits[0]);
    SendMessageW(edits[0], WM_PASTE, 0, 0);
    press(VK_TAB);
    settle();
    expect("... by WM_PASTE too, and converts with no box",
           std::vector<std::wstring>{texts().at(1), box().window ? L"box" : L"none"}, {L"12", L"none"});
    click(edits[2], MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    selectAllIn(edits[2]);
    setClipboard(L"1111 0000\r\n1010\r\n");
    press(VK_INSERT, {VK_SHIFT});
    expect("a binary line with its line break arrives as its digits", text(edits[2]), L"11110000");

    // A write from outside into a field without the focus is a click there
    // and a paste: the focused field is left first (and converts), and a
    // refusal there, with its box, refuses the write.
    click(edits[0], MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    selectAllIn(edits[0]);
    type(L"-2");
    SendMessageW(edits[3], WM_SETTEXT, 0, LPARAM(L"7f"));
    expect("WM_SETTEXT into hex from the signed field leaves the signed field first",
           std::vector<std::wstring>{texts().at(0), texts().at(1), texts().at(3), focus() == edits[3] ? L"hex" : L"elsewhere"},
           {L"-2", L"65534", L"7f", L"hex"});
    click(edits[0], MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    expect("... and leaving hex converts it", texts().at(0), L"127");
    selectAllIn(edits[0]);
    type(L"99999");
    DWORD_PTR written = TRUE;
    const LRESULT sent = SendMessageTimeoutW(edits[3], WM_SETTEXT, 0, LPARAM(L"1"), SMTO_NORMAL, 2000, &written);
    expect("... and from 99999, answered at once, refused", std::vector<std::wstring>{sent ? L"answered" : L"timed out",
           written ? L"written" : L"refused"}, {L"answered", L"refused"});
    waitFor([] { return box().window != nullptr; });
    expect("... with Prekoracenje", box().message, L"Prekoracenje");
    press(VK_RETURN);
    waitFor([] { return box().window == nullptr && focus() == edits[0]; });
    expect("... hex unchanged, the focus back in the signed field",
           std::vector<std::wstring>{texts().at(3), focus() == edits[0] ? L"signed" : L"elsewhere"}, {L"7f", L"signed"});
    selectAllIn(edits[0]);
    type(L"0");
    click(edits[2], MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    // A value set through MSAA goes in as a paste does: cleaned, and refused
    // whole over the limit, the selection then as it was.
    setValue(edits[2], L"0b101");
    expect("a value set through MSAA is cleaned as a paste", text(edits[2]), L"101");
    SendMessageW(edits[2], EM_SETSEL, 1, 2);
    const HRESULT refused = setValue(edits[2], std::wstring(4097, L'1'));
    expect("... and one over the limit changes nothing, the selection included, and says it failed",
           std::vector<std::wstring>{text(edits[2]), selection(edits[2]), FAILED(refused) ? L"failed" : L"succeeded"},
           {L"101", L"1-2", L"failed"});
    // The object that carries a field's refusal alert takes no value.
    const HRESULT throughAlert = setValue(edits[2], L"abc\r\n1", 1);
    expect("a value set through the refusal alert's object is refused, and changes nothing",
           std::vector<std::wstring>{text(edits[2]), FAILED(throughAlert) ? L"failed" : L"succeeded"}, {L"101", L"failed"});
    // So is text another program writes with WM_SETTEXT or EM_REPLACESEL.
    SendMessageW(edits[2], EM_SETSEL, 1, 2);
    SendMessageW(edits[2], EM_REPLACESEL, TRUE, LPARAM(L"0b11\r\n0"));
    expect("EM_REPLACESEL from another program goes in as a paste", text(edits[2]), L"1111");
    const LRESULT setHuge = SendMessageW(edits[2], WM_SETTEXT, 0, LPARAM(std::wstring(5000, L'1').c_str()));
    expect("... WM_SETTEXT over the limit is refused, saying why under the field",
           std::vector<std::wstring>{text(edits[2]), setHuge ? L"set" : L"refused", refusalShownUnder(edits[2]) ? L"tip" : L"no tip"},
           {L"1111", L"refused", L"tip"});
    SendMessageW(edits[1], WM_SETTEXT, 0, LPARAM(L"12\r\n34"));
    expect("... and WM_SETTEXT brings the first line", text(edits[1]), L"12");

    PostMessageW(form, WM_CLOSE, 0, 0);
    DWORD exitCode = 1;
    if (WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &exitCode);
    else
        TerminateProcess(process.hProcess, 1);
    expect("closing the window ends the program with 0", exitCode == 0, true);

    // Started minimised, as a shortcut can ask (with or without activating
    // it), it starts minimised. Restored as the taskbar does it or by a
    // program, the signed field has the focus, its 0 selected, and typing
    // goes there.
    startup.dwFlags |= STARTF_USESHOWWINDOW;
    for (const auto& [show, byCommand, how] :
         {std::tuple(SW_SHOWMINNOACTIVE, true, "SW_SHOWMINNOACTIVE, restored by SC_RESTORE"),
          std::tuple(SW_SHOWMINIMIZED, true, "SW_SHOWMINIMIZED, restored by SC_RESTORE"),
          std::tuple(SW_SHOWMINIMIZED, false, "SW_SHOWMINIMIZED, restored by ShowWindow")}) {
        startup.wShowWindow = WORD(show);
        PROCESS_INFORMATION minimised{};
        if (!CreateProcessW(argv[1], command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &minimised))
            continue;
        HWND window = nullptr;
        waitFor([&] { return (window = FindWindowW(L"KonvertForm", nullptr)) && IsWindowVisible(window); }, 15000);
        const std::string started = std::string("started with ") + how + ", the window is minimised";
        expect(started.c_str(), window && IsIconic(window), true);
        if (window) {
            if (byCommand)
                PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
            else
                ShowWindowAsync(window, SW_RESTORE);
            waitFor([&] { return !IsIconic(window); });
            SetForegroundWindow(window);
            thread = GetWindowThreadProcessId(window, nullptr);
            const HWND first = FindWindowExW(window, nullptr, L"Edit", nullptr);
            waitFor([&] { return focus() == first; });
            const std::string restored = std::string("... restored, the signed field has the focus with its 0 selected (") + how + ")";
            expect(restored.c_str(), std::vector<std::wstring>{focus() == first ? L"signed" : L"elsewhere", selection(first)},
                   {L"signed", L"0-1"});
            type(L"7");
            expect("... and typing goes there", text(first), L"7");
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
        if (WaitForSingleObject(minimised.hProcess, 10000) != WAIT_OBJECT_0)
            TerminateProcess(minimised.hProcess, 1);
        CloseHandle(minimised.hProcess);
        CloseHandle(minimised.hThread);
    }

    // An installer replacing the program closes it through the Restart
    // Manager, which asks as Windows does at the end of a session: the
    // program agrees and ends with 0, a box open or not.
    PROCESS_INFORMATION closed{};
    startup.dwFlags &= ~DWORD(STARTF_USESHOWWINDOW);
    if (CreateProcessW(argv[1], command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &closed)) {
        HWND window = nullptr;
        waitFor([&] { return (window = FindWindowW(L"KonvertForm", nullptr)) && IsWindowVisible(window); }, 15000);
        thread = GetWindowThreadProcessId(window, nullptr);
        const HWND first = FindWindowExW(window, nullptr, L"Edit", nullptr);
        SetForegroundWindow(window);
        waitFor([&] { return focus() == first; });
        type(L"40000");
        press(VK_TAB);
        expect("before the Restart Manager's request, Prekoracenje is open", waitFor([] { return box().window != nullptr; }),
               true);
        DWORD_PTR agreed = 0;
        SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG, 5000, &agreed);
        expect("the program agrees to be closed by the Restart Manager", agreed != 0, true);
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG, 5000, &ignored);
        DWORD code = 1;
        if (WaitForSingleObject(closed.hProcess, 10000) == WAIT_OBJECT_0)
            GetExitCodeProcess(closed.hProcess, &code);
        else
            TerminateProcess(closed.hProcess, 1);
        expect("... and then ends with 0", code == 0, true);
    }

    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}

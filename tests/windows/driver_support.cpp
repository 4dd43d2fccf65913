// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

// What every driver of the Windows program shares: the input it sends, what
// it reads back, the program's run, and the main function that takes the
// program from the command line.

#include "driver.h"

#include "system_function.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace driver {

namespace {

// The program's path, shared by the whole driver: wmain stores it before any test runs, and
// Program::start reads it through programPath to launch a process. From there a scenario sends
// keys and clicks, all of which go through send, and reads the result back with window messages,
// MSAA or screen pixels. Since the program runs in another process, its reactions come late, so
// checks poll with waitFor, whose pauses also handle this thread's messages.
const wchar_t* program = nullptr;

// One SendInput call takes the whole batch, so no other input can come between a modifier and the
// key it is held for.
void send(std::vector<INPUT> inputs)
{
    SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
    // At a typist's pace, not as one burst; what follows waits for what it
    // reads.
    pause(60);
}

INPUT key(WORD virtualKey, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    // The numeric keypad gives these same virtual keys with Num Lock off; the extended flag marks
    // the separate keys.
    if (virtualKey == VK_INSERT || virtualKey == VK_DELETE || virtualKey == VK_HOME || virtualKey == VK_END)
        input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    return input;
}

// Takes the thread's visible dialog window into the Box at `result`. Named,
// not a lambda: 32-bit Windows calls it with the stdcall convention.
BOOL CALLBACK takeBox(HWND window, LPARAM result)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    // #32770 is the window class of the system's dialogs, message boxes included. TRUE lets the
    // enumeration go on to the thread's next window.
    if (std::wstring(name) != L"#32770" || !IsWindowVisible(window))
        return TRUE;
    // The Box lives in Program::box, which is still waiting in EnumThreadWindows while this runs,
    // so the pointer holds.
    auto& box = *reinterpret_cast<Box*>(result);
    box.window = window;
    box.caption = text(window);
    box.message = text(GetDlgItem(window, 0xffff));
    // Windows numbers the box's icon 20, Wine 0x440.
    for (const int id : {0x14, 0x440})
        if (const HWND icon = GetDlgItem(window, id); icon && SendMessageW(icon, STM_GETICON, 0, 0) != 0)
            box.icon = true;
    // FALSE ends the enumeration, so the first visible dialog is the one reported.
    return FALSE;
}

// DPI-aware, as the program is: a process that is not is shown 96 dpi and
// sizes scaled to it (by Windows, and by Wine since version 10), and would
// read the program's window in those.
void beDpiAware()
{
    using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    // Falls through both where the function does not exist and where the system refuses this
    // awareness context.
    if (const auto setContext = systemFunction<SetContext>(L"user32.dll", "SetProcessDpiAwarenessContext");
        setContext && setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
        return;
    SetProcessDPIAware();  // Vista to 8.1, and Wine before 10
}

}  // namespace

const wchar_t* programPath()
{
    return program;
}

std::string narrow(const std::wstring& text)
{
    std::string out;
    for (const wchar_t c : text)
        out += c < 128 ? char(c) : '?';
    return out;
}

int wineMajor()
{
    // Static, so that ntdll is asked on the first call only.
    static const int major = [] {
        using Version = const char*(CDECL*)();
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        const auto version = ntdll ? reinterpret_cast<Version>(reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "wine_get_version")))
                                   : nullptr;
        // atoi stops at the first character that is no digit: "10.0" gives 10.
        return version ? std::atoi(version()) : 0;
    }();
    return major;
}

// The loop tests its end last, so even a pause of 0 handles the waiting messages once and sleeps
// 10 ms.
void pause(int milliseconds)
{
    // The time left is taken as a signed difference, which stays right when the tick count wraps:
    // with the end at 5 and now at 0xFFFFFFFB, it is 10.
    const DWORD until = GetTickCount() + DWORD(milliseconds);
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(10);
    } while (LONG(until - GetTickCount()) > 0);
}

// Counts rounds of 50 ms, not the clock, so a slow condition makes the wait longer than asked. The
// condition runs again until it first holds and once more after the last pause; it may have
// effects, as the one that opens the clipboard does.
bool waitFor(const std::function<bool()>& condition, int milliseconds)
{
    for (int waited = 0; waited < milliseconds; waited += 50) {
        if (condition())
            return true;
        pause(50);
    }
    return condition();
}

std::wstring text(HWND window)
{
    wchar_t buffer[8192] = {};
    // WM_GETTEXT is sent outright because GetWindowText does not read a control's text in another
    // process. Text beyond 8191 units is cut off.
    SendMessageW(window, WM_GETTEXT, WPARAM(std::size(buffer)), LPARAM(buffer));
    return buffer;
}

std::wstring selection(HWND edit)
{
    // The answer packs the start into the low 16 bits and the end into the high 16: a selected
    // single "0" answers 0x00010000, read as "0-1". Positions past 65535 do not fit this form.
    const auto packed = DWORD(SendMessageW(edit, EM_GETSEL, 0, 0));
    return std::to_wstring(LOWORD(packed)) + L"-" + std::to_wstring(HIWORD(packed));
}

void selectAllIn(HWND edit)
{
    SendMessageW(edit, EM_SETSEL, 0, -1);
}

void press(WORD virtualKey, std::vector<WORD> modifiers)
{
    std::vector<INPUT> inputs;
    for (WORD m : modifiers)
        inputs.push_back(key(m, false));
    inputs.push_back(key(virtualKey, false));
    inputs.push_back(key(virtualKey, true));
    // Modifiers are released in reverse, so the first one pressed is the last let go.
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
        inputs.push_back(key(*m, true));
    send(inputs);
}

void type(const std::wstring& characters)
{
    for (const wchar_t c : characters) {
        INPUT down{};
        down.type = INPUT_KEYBOARD;
        down.ki.wScan = c;
        // With this flag wScan carries a UTF-16 unit and no virtual key is named, so the text does
        // not depend on the keyboard layout. Each unit is sent by itself and costs send's pause of
        // at least 60 ms.
        down.ki.dwFlags = KEYEVENTF_UNICODE;
        INPUT up = down;
        up.ki.dwFlags |= KEYEVENTF_KEYUP;
        send({down, up});
    }
}

void mouse(HWND window, std::vector<DWORD> buttons)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    const int x = (rect.left + rect.right) / 2;
    const int y = (rect.top + rect.bottom) / 2;
    SetCursorPos(x, y);
    // A zero adds no button flag, which leaves one input that only moves the mouse.
    if (buttons.empty())
        buttons.push_back(0);
    std::vector<INPUT> inputs(buttons.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        inputs[i].type = INPUT_MOUSE;
        // Absolute coordinates divide the primary screen into 65536 steps whatever its size: x =
        // 400 on a screen 800 wide becomes 32768.
        inputs[i].mi.dx = x * 65536 / GetSystemMetrics(SM_CXSCREEN);
        inputs[i].mi.dy = y * 65536 / GetSystemMetrics(SM_CYSCREEN);
        inputs[i].mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | buttons[i];
    }
    send(inputs);
}

void click(HWND window, DWORD down, DWORD up)
{
    mouse(window, {down, up});
}

// On true the clipboard is left open, and the caller has to close it.
bool emptyClipboard()
{
    // Another program may hold it open a moment (under Wine, the one that
    // keeps it in step with X's).
    if (!waitFor([] { return OpenClipboard(nullptr) != FALSE; })) {
        ADD_FAILURE() << "the clipboard opens";
        return false;
    }
    EmptyClipboard();
    return true;
}

void setClipboard(const std::wstring& value)
{
    if (!emptyClipboard())
        return;
    // One unit more than the text, for the terminating null that CF_UNICODETEXT needs.
    const HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (value.size() + 1) * sizeof(wchar_t));
    auto* copy = static_cast<wchar_t*>(GlobalLock(data));
    std::copy(value.c_str(), value.c_str() + value.size() + 1, copy);
    GlobalUnlock(data);
    SetClipboardData(CF_UNICODETEXT, data);
    CloseClipboard();
}

bool centredOnScreen(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    const int dx = (rect.left + rect.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2;
    const int dy = (rect.top + rect.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2;
    // Compares squared distances, allowing 2 pixels for the halves rounded away: an offset of 1
    // and 1 gives 2 and passes, 2 and 1 gives 5 and fails.
    return dx * dx + dy * dy <= 4;
}

Texts accessible(HWND window, LONG object)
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
        // A getter may succeed and still give no string, so both are checked. An empty string that
        // is given stays empty and does not become "-".
        std::wstring text = SUCCEEDED(result) && value ? std::wstring(value) : L"-";
        SysFreeString(value);
        return text;
    };
    Texts answers;
    answers.push_back(string(&IAccessible::get_accName));
    VARIANT role{};
    answers.push_back(SUCCEEDED(found->get_accRole(self, &role)) && role.vt == VT_I4 ? std::to_wstring(role.lVal) : L"-");
    answers.push_back(string(&IAccessible::get_accValue));
    answers.push_back(string(&IAccessible::get_accDescription));
    found->Release();
    return answers;
}

// E_FAIL when the window gives no object; otherwise the result is the object's own answer to the
// new value.
HRESULT setValue(HWND window, const std::wstring& value, LONG object)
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

std::vector<std::uint32_t> pixelsOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ before = SelectObject(memory, bitmap);
    // Copied from the screen, not drawn by the window, so anything lying over the window is in the
    // pixels too.
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context.
    SelectObject(memory, before);
    BITMAPINFO info{};
    // The negative height asks for the top row first, and 32-bit rows have no padding, so the
    // pixel at x, y is at y * width + x.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    GetDIBits(memory, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

STARTUPINFOW quietStartup()
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // Opened once and kept for the driver's whole run. It is inheritable, as a child can use only
    // standard handles that it inherits.
    static const HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                          OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    return startup;
}

DWORD ended(const PROCESS_INFORMATION& process)
{
    // Stays 1 when the wait runs out, matching the code the process is then ended with. The
    // handles remain the caller's to close.
    DWORD code = 1;
    if (WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, 1);
    return code;
}

Program::~Program()
{
    if (!process.hProcess)
        return;
    if (running()) {
        TerminateProcess(process.hProcess, 1);
        // TerminateProcess only begins the ending; the wait keeps this run from overlapping the
        // next one.
        WaitForSingleObject(process.hProcess, 10000);
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
}

bool Program::start(STARTUPINFOW startup)
{
    // Quoted, so that a path with spaces stays one argument. CreateProcessW may write into the
    // command line, hence a string of its own.
    std::wstring command = L"\"" + std::wstring(programPath()) + L"\"";
    if (!CreateProcessW(programPath(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        std::printf("cannot start the program: error %lu\n", GetLastError());
        // Cleared, so that running() and the destructor see that there is no process.
        process = {};
        return false;
    }
    processId = process.dwProcessId;
    // This run's window, not one that another run may still be closing.
    waitFor(
        [this] {
            for (HWND window = FindWindowExW(nullptr, nullptr, L"KonvertForm", nullptr); window;
                 window = FindWindowExW(nullptr, window, L"KonvertForm", nullptr)) {
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner == processId && IsWindowVisible(window)) {
                    form = window;
                    return true;
                }
            }
            return false;
        },
        15000);
    // The process may still be running here; the destructor ends it.
    if (!form)
        return false;
    thread = GetWindowThreadProcessId(form, nullptr);
    // Children are taken in Z order, and edits keeps that order: SetUp relies on edits[0] being
    // the field that starts with the focus.
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[32] = {};
        GetClassNameW(child, name, 32);
        if (std::wstring(name) == L"Edit")
            edits.push_back(child);
        else if (std::wstring(name) == L"Button")
            button = child;
    }
    return true;
}

bool Program::running() const
{
    // A timeout of 0 asks for the state without waiting.
    return process.hProcess && WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT;
}

DWORD Program::close()
{
    // Posted, not sent, so this returns at once even if the program is slow to handle it; the
    // waiting is left to ended.
    PostMessageW(form, WM_CLOSE, 0, 0);
    return ended(process);
}

HWND Program::focus() const
{
    // GetFocus would tell only of this thread's own windows. If the call fails, the zeroed
    // structure gives null.
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(thread, &info);
    return info.hwndFocus;
}

Texts Program::texts() const
{
    Texts all;
    for (HWND edit : edits)
        all.push_back(text(edit));
    return all;
}

Box Program::box() const
{
    Box found;
    EnumThreadWindows(thread, takeBox, LPARAM(&found));
    return found;
}

void Program::closeBox() const
{
    waitFor([this] { return box().window && GetForegroundWindow() == box().window; });
    press(VK_RETURN);
}

void Program::clickInto(HWND window) const
{
    click(window, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    waitFor([this, window] { return focus() == window; });
}

// After windows were switched, keys were seen to go elsewhere on a loaded
// machine while Wine reported the form in front (the window manager moving
// the X focus late, we think; not shown apart): a click puts the focus in
// the window, and a key's effect shows that the keyboard is there.
void Program::keyboardInto(HWND edit) const
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        click(edit, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
        waitFor([this, edit] { return focus() == edit; }, 3000);
        // Puts the caret at a known 0-0, so that any other selection proves End arrived. The field
        // must hold text, since in an empty one End leaves 0-0.
        SendMessageW(edit, EM_SETSEL, 0, 0);
        press(VK_END);
        if (waitFor([edit] { return selection(edit) != L"0-0"; }, 3000))
            return;
    }
    ADD_FAILURE() << "keys reach the field";
}

HWND Program::tipUnder(HWND edit, const std::wstring* words) const
{
    RECT field{};
    GetWindowRect(edit, &field);
    for (HWND tip = FindWindowExW(nullptr, nullptr, L"tooltips_class32", nullptr); tip;
         tip = FindWindowExW(nullptr, tip, L"tooltips_class32", nullptr)) {
        RECT shown{};
        GetWindowRect(tip, &shown);
        // The owner rules out tooltips of other programs and other runs. For a field with left 50,
        // right 250 and bottom 100, the tip's top must lie from 98 to 130 and its left edge from
        // 20 to 250.
        if (GetWindow(tip, GW_OWNER) == form && IsWindowVisible(tip) && shown.top >= field.bottom - 2
            && shown.top <= field.bottom + 30 && shown.left >= field.left - 30 && shown.left <= field.right
            && (!words || text(tip) == *words))
            return tip;
    }
    return nullptr;
}

bool Program::saysUnder(HWND edit, const std::wstring& words) const { return tipUnder(edit, &words) != nullptr; }

void StartedProgram::SetUp()
{
    // A failed ASSERT leaves SetUp and GoogleTest skips the test's body, so scenarios can index
    // edits without checking.
    ASSERT_TRUE(start()) << "the window never came";
    ASSERT_EQ(edits.size(), 4u) << "the window has its four fields";
    SetForegroundWindow(form);
    waitFor([this] { return focus() == edits[0]; });
}

void StartedProgram::TearDown()
{
    // A scenario may have ended the program itself; then there is no exit code to check here.
    if (running()) {
        EXPECT_EQ(close(), DWORD(0)) << "closing the window ends the program with 0";
    }
}

}  // namespace driver

int wmain(int argc, wchar_t* argv[])
{
    // Removes GoogleTest's own options from argv, which is why exactly two arguments must be left:
    // the driver and the program's path.
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::puts("usage: driver [GOOGLETEST'S OPTIONS] KONVERT.EXE");
        return 2;
    }
    driver::program = argv[1];
    // Has to come before the first window or screen measure, as the awareness cannot be relied on
    // to change afterwards.
    driver::beDpiAware();
    CoInitialize(nullptr);
    return RUN_ALL_TESTS();
}

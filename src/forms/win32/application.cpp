// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#include "forms.h"

#include "messages.h"
#include "texts.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>

// What ends the program if a failure escapes everything (FormRules catches
// what escapes a handler, so nothing should). libstdc++'s own handler prints the
// failure's type to standard error, which a windowed program's user never
// sees, and brings the demangler for it: a tenth of the program.
namespace __gnu_cxx {
void __verbose_terminate_handler()  // NOLINT(bugprone-reserved-identifier): replaces libstdc++'s
{
    std::abort();
}
}  // namespace __gnu_cxx

namespace {

TApplication* running = nullptr;

// Centres the next box that comes up in this thread on the screen of
// `over`, frame included, as it appears.
HHOOK centring = nullptr;
HWND centreOver = nullptr;

LRESULT CALLBACK centreBox(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        const auto box = reinterpret_cast<HWND>(wParam);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(centreOver ? centreOver : box, MONITOR_DEFAULTTOPRIMARY), &monitor);
        RECT frame{};
        GetWindowRect(box, &frame);
        const RECT& screen = monitor.rcMonitor;
        const int width = frame.right - frame.left;
        const int height = frame.bottom - frame.top;
        SetWindowPos(box, nullptr, screen.left + (screen.right - screen.left - width) / 2,
                     screen.top + (screen.bottom - screen.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        const HHOOK hook = centring;
        centring = nullptr;
        UnhookWindowsHookEx(hook);
        return 0;
    }
    return CallNextHookEx(centring, code, wParam, lParam);
}

// Whether the last key or click the box took came while it was the window
// in front: then the user closed it there.
HHOOK watchingInput = nullptr;
bool closedInFront = false;

LRESULT CALLBACK watchInput(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == MSGF_DIALOGBOX) {
        const auto* message = reinterpret_cast<const MSG*>(lParam);
        if ((message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST)
            || (message->message >= WM_MOUSEFIRST && message->message <= WM_MOUSELAST))
            closedInFront = GetForegroundWindow() == GetAncestor(message->hwnd, GA_ROOT);
    }
    return CallNextHookEx(watchingInput, code, wParam, lParam);
}

}  // namespace

namespace {

// Writes `text` to a standard handle. A windowed program has one when its
// output is redirected (and under Wine, the terminal's); started from a
// console without that, it writes to that console.
void say(DWORD which, const std::string& text)
{
    if (text.empty())
        return;
    HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)  // denied: attached already
            return;
        handle = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return;
    }
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring wide = Wide(text);
        WriteConsoleW(handle, wide.data(), DWORD(wide.size()), &written, nullptr);
    } else {
        WriteFile(handle, text.data(), DWORD(text.size()), &written, nullptr);
    }
}

}  // namespace

std::optional<int> TApplication::AnswerCommandLine(int argc, char** argv, const forms::Program& program)
{
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    const std::optional<forms::CommandLineAnswer> answer = forms::answerCommandLine(arguments, program, {});
    if (!answer)
        return std::nullopt;
    say(STD_OUTPUT_HANDLE, answer->output);
    say(STD_ERROR_HANDLE, answer->error);
    return answer->exitStatus;
}

TApplication::TApplication(int&, char**)
{
    running = this;
    // Another program waiting on a message it sent (a text it writes into a
    // field) has its answer before a box, not once the box is closed.
    rules_.answerWaitingCaller = [] {
        if (InSendMessage())
            ReplyMessage(FALSE);
    };
    rules_.showHeldLater = [this] {
        if (mainForm_)
            PostMessageW(mainForm_->handle_, messages::ShowBoxes, 0, 0);
        else
            rules_.showHeldBoxes();
    };
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    title_ = TitleFor(path);
}

TApplication::~TApplication() { running = nullptr; }

TApplication* Application() { return running; }

// The name is read through the wide-character API, so it is already right:
// turning it from the OEM to the ANSI code page, as a name read in the OEM
// code page would need, would garble every letter outside ASCII ("Čudo.exe").
std::string TApplication::TitleFor(std::wstring_view executablePath)
{
    const std::wstring_view name = executablePath.substr(executablePath.find_last_of(L"\\/") + 1);
    const std::u16string title = forms::titleOf(Units(name), [](std::u16string_view text) {
        std::wstring lowered = Wide(text);
        CharLowerBuffW(lowered.data(), DWORD(lowered.size()));
        return std::u16string(Units(lowered));
    });
    return Narrow(Wide(title));
}

// Windows groups a program on the taskbar by its path, which for a program
// unzipped anywhere is the right identity; an explicit one would need a
// shortcut of the same identity to pin it, and loading the shell to set it
// would cost a third of the start. So none is set.
void TApplication::SetAppId(std::string_view) {}

int TApplication::Run(TForm& mainForm)
{
    // As the launcher asked (a shortcut set to start minimised or
    // maximised). Windows does this for SW_SHOWDEFAULT; Wine does not.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    ShowWindow(mainForm.handle_, (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWNORMAL);
    UpdateWindow(mainForm.handle_);
    mainForm.tipsLater();
    mainForm.rules_.start();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The user's own next press of a key or a button ends the form's
        // claim to the keyboard after a box (a key let go does not: the one
        // that closed the box comes up after it).
        switch (message.message) {
        case WM_KEYDOWN: case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN: case WM_XBUTTONDOWN:
        case WM_NCLBUTTONDOWN: case WM_NCRBUTTONDOWN: case WM_NCMBUTTONDOWN: case WM_NCXBUTTONDOWN:
            for (TForm* form : forms_)
                form->reclaim_.end();
            break;
        default:
            break;
        }
        // Tab and Shift+Tab move the focus through the form's rules; no
        // dialog manager takes them, nor Return and Escape, which reach the
        // edits as the characters they type.
        if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0
            && GetKeyState(VK_MENU) >= 0) {
            const bool backwards = GetKeyState(VK_SHIFT) < 0;
            bool taken = false;
            for (TForm* form : forms_)
                if (form->controlOf(message.hwnd) != forms::NoControl) {
                    form->rules_.tab(!backwards);
                    taken = true;
                    break;
                }
            if (taken)
                continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return int(message.wParam);
}

void TApplication::ShowException(const std::exception& failure)
{
    ReleaseCapture();
    const std::wstring what = Wide(forms::failureText(failure));
    box(Wide(forms::errorBoxText(std::u16string(Units(what)))), MB_OK | MB_ICONERROR, false);
}

// Runs a box modally over the main form; once it is closed, the form is
// active again with the focus where it left it.
void TApplication::box(const std::wstring& text, UINT type, bool centred)
{
    rules_.box([this, text, type, centred] { showBox(text, type, centred); });
}

void TApplication::showBox(const std::wstring& text, UINT type, bool centred)
{
    const HWND owner = mainForm_ ? mainForm_->handle_ : GetActiveWindow();
    if (centred) {
        centreOver = owner;
        centring = SetWindowsHookExW(WH_CBT, centreBox, nullptr, GetCurrentThreadId());
    }
    const HHOOK outerWatch = std::exchange(watchingInput, SetWindowsHookExW(WH_MSGFILTER, watchInput, nullptr, GetCurrentThreadId()));
    closedInFront = false;
    MessageBoxW(owner, text.c_str(), Wide(title_).c_str(), type | MB_APPLMODAL);
    if (centring) {
        UnhookWindowsHookEx(centring);
        centring = nullptr;
    }
    UnhookWindowsHookEx(std::exchange(watchingInput, outerWatch));
    // Closed by the user, the box had the keyboard: the form takes it back.
    if (std::exchange(closedInFront, false) && mainForm_ && owner == mainForm_->handle_)
        mainForm_->reclaim_.afterBox(owner);
}

void ShowMessage(std::string_view message)
{
    Application()->box(Wide(message), MB_OK, true);
}

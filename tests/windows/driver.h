// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

// The Windows program driven as a user drives it, from another process: keys
// and clicks sent with SendInput, the fields, selections, focus and boxes read
// back through the Windows API. Each driver is a GoogleTest program run by
// Wine on an X display, the program's path its last argument:
//   konvert_driver.exe [GOOGLETEST'S OPTIONS] KONVERT.EXE
// Each scenario starts the program of its own (Program) and ends it.

#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace driver {

using Texts = std::vector<std::wstring>;

// The program under test, as its command line named it.
const wchar_t* programPath();

std::string narrow(const std::wstring& text);

// The major version of the Wine this runs under; 0 elsewhere.
int wineMajor();

// Waits `milliseconds`, handling this thread's messages meanwhile: the
// accessibility events of the program arrive as messages.
void pause(int milliseconds);

// Whether `condition` came true within `milliseconds`.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 10000);

std::wstring text(HWND window);

// The selection of an edit as "start-end".
std::wstring selection(HWND edit);

void selectAllIn(HWND edit);

// Presses `virtualKey` with the modifiers held.
void press(WORD virtualKey, std::vector<WORD> modifiers = {});

// Types characters as a keyboard layout would deliver them.
void type(const std::wstring& characters);

// The mouse over the middle of `window`, with the buttons given pressed and
// released there (none: it only moves there).
void mouse(HWND window, std::vector<DWORD> buttons);

void click(HWND window, DWORD down, DWORD up);

// Opens the clipboard and empties it; false, with a failed check, when it
// never opens.
bool emptyClipboard();

void setClipboard(const std::wstring& value);

bool centredOnScreen(HWND window);

// What a screen reader learns of a window through MSAA, asked from this
// process: name, role, value and description, each "-" where it has none.
Texts accessible(HWND window, LONG object = OBJID_CLIENT);

// Sets the value of an edit (or of another of its objects) as a screen
// reader or dictation tool does.
HRESULT setValue(HWND window, const std::wstring& value, LONG object = OBJID_CLIENT);

// The pixels of `window` as they are on the screen.
std::vector<std::uint32_t> pixelsOf(HWND window);

// How the program is started: with handles of its own, since inherited
// ones would keep the pipe that reads this driver's output open.
STARTUPINFOW quietStartup();

// The exit code of a program asked to end, once it has; ended by force,
// with 1, if it has not within ten seconds.
DWORD ended(const PROCESS_INFORMATION& process);

// The message box on screen, if any: its caption, its text and whether it
// shows an icon.
struct Box {
    HWND window = nullptr;
    std::wstring caption, message;
    bool icon = false;
};

// One run of the program: its process, and its window and controls once
// shown. Ended by force when it is still running at the end.
class Program {
public:
    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program();

    // Starts the program with `startup` and finds its window once shown (by
    // then every control is made); false when it did not start or the window
    // never came.
    bool start(STARTUPINFOW startup = quietStartup());
    bool running() const;
    // Asks the program to end by closing its window; its exit code.
    DWORD close();

    HWND focus() const;
    Texts texts() const;
    Box box() const;
    // Closes the box with Return once it has the keyboard: until the window
    // system has made it the active window, a key goes to the window before it.
    void closeBox() const;
    // A left click into `window`, once it has the focus there: a message sent
    // to the program after it is taken before the input still queued.
    void clickInto(HWND window) const;
    // Makes sure keys reach `edit`, with a failed check when they do not.
    void keyboardInto(HWND edit) const;
    // The form's tooltip window shown below `edit` (a refusal's reason or
    // the field's hint; with `words`, the one that says them), or null when
    // none shows there.
    HWND tipUnder(HWND edit, const std::wstring* words = nullptr) const;
    bool refusalShownUnder(HWND edit) const { return tipUnder(edit) != nullptr; }
    // Whether one of the form's tooltips on screen below `edit` says
    // `words`: the field's hint may show there beside a refusal, where the
    // mouse rests.
    bool saysUnder(HWND edit, const std::wstring& words) const;

    PROCESS_INFORMATION process{};
    DWORD processId = 0;
    HWND form = nullptr;
    DWORD thread = 0;
    std::vector<HWND> edits;
    HWND button = nullptr;
};

// A scenario on the program as it starts: in front, the signed field focused
// with its 0 selected. Closing the window then ends it with 0.
class StartedProgram : public testing::Test, protected Program {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace driver

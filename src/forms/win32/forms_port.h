// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// The form library on the Windows API: the system's own EDIT, STATIC and
// BUTTON controls, MessageBox for both boxes, and a message loop of its own
// that gives Tab and Shift+Tab to the form. forms.h includes this file and
// states the rules; FormRules carries them out. Here Windows messages are
// turned into calls of FormRules, and what is the system's own is done: the
// window, its fonts and DPI, the clipboard, the boxes.

#include "application_rules.h"
#include "command_line.h"
#include "form_rules.h"
#include "form_types.h"
#include "look.h"
#include "reclaim.h"
#include "text.h"
#include "tooltips.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TForm;

// A child window of a form, placed at design-time pixels.
class TControl : public TObject {
public:
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    HWND Handle() const { return handle_; }

protected:
    TControl(TForm* owner, const wchar_t* windowClass, const char* name, TBounds bounds, const char* text, DWORD style,
             DWORD extendedStyle = 0);
    ~TControl() override;

    // A message for the control, after the form's rules had their say;
    // by default the system's own handling.
    virtual LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT byDefault(UINT message, WPARAM wParam, LPARAM lParam);

    TForm* owner_;
    HWND handle_ = nullptr;
    TBounds bounds_;

private:
    friend class TForm;
    static LRESULT CALLBACK subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self);
};

// A static caption that sizes itself to its text.
class TLabel : public TControl {
public:
    TLabel(TForm* owner, const char* name, TBounds bounds, const char* caption);

    std::string Caption() const;  // UTF-8
};

class TEdit : public TControl, public forms::EditEvents {
public:
    static constexpr int PasteLimit = forms::PasteLimit;

    TEdit(TForm* owner, const char* name, TBounds bounds, const char* text);
    ~TEdit() override;

    // What assistive technology says of the edit: its name, and what it takes
    // (also shown as its tooltip). UTF-8.
    void Describe(std::string_view name, std::string_view description);

    // Makes the edit's font smaller, if it must be, so that any `length`
    // characters of `alphabet` show whole inside the edit.
    void FitText(std::string_view alphabet, int length);

    std::string Text() const;  // UTF-8
    void SetText(std::string_view text);  // raises no event
    void SetFocus();  // from inside OnExit, cancels the move in progress
    void SelectAll();

private:
    friend class TForm;

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT respond(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT keyDown(WPARAM key, LPARAM lParam);
    LRESULT character(WPARAM wParam, LPARAM lParam);  // WM_CHAR
    LRESULT answerObject(WPARAM wParam, LPARAM lParam);  // WM_GETOBJECT
    LRESULT composition(UINT message, WPARAM wParam, LPARAM lParam);  // WM_IME_*COMPOSITION
    LRESULT typed(char32_t key, LPARAM lParam);
    void erase();
    // Pastes the clipboard over the selection as it is once the text has
    // come: the clipboard is read by a thread of its own, since a program
    // that renders its text late (WM_RENDERFORMAT) keeps the reader waiting.
    void paste();
    // The read of the clipboard ended with `pasted`.
    void pasteCame(const std::wstring& pasted);
    // The paste waited forms::PasteWait for the read (a timer's procedure).
    static void CALLBACK waitEnded(HWND, UINT, UINT_PTR timer, DWORD);
    // Whether the form's rules admit another program's write of `written`
    // (empty: an erasure or an edit); it enters the edit first.
    bool admitWrite(std::u16string_view written);
    // Text another program writes: over the whole text, or over the
    // selection. A write into an edit without the focus enters it first, as
    // a click would; false when it was refused, and then nothing changed,
    // the focus included.
    bool writeFromOutside(const std::wstring& written, bool overSelection);
    // What an input method committed goes in as one input.
    void commit();
    void commitPending();
    void fit();
    // The selection drawn over in the form's colour, where the system's
    // own falls short of it; `changed`: only if it changed since last drawn.
    void drawSelection(bool changed);
    // The frame drawn over, in the form's frame colour.
    void drawFrame();

    // The object through which assistive technology reads the last refusal.
    static constexpr LONG RefusalObject = 1;

    std::wstring description_;
    std::wstring refusal_;  // what assistive technology was last told of a refusal
    std::string alphabet_;
    int length_ = 0;
    HFONT font_ = nullptr;  // the edit's own, when the form's is too wide
    char16_t highSurrogate_ = 0;
    bool typedOnPress_ = false;  // the key held typed by the classic map, not by the system
    unsigned pasteAsked_ = 0;   // the paste of the rules' that waits here
    struct Drawn {
        DWORD start = 0, end = 0;
        LRESULT firstVisible = 0;
        bool focused = false;
        bool operator==(const Drawn&) const = default;
    } drawn_;  // the selection as last drawn over
};

// A push button that is neither the default nor the cancel button.
class TButton : public TControl {
public:
    TButton(TForm* owner, const char* name, TBounds bounds, const char* caption);

private:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class TForm : public TObject, private forms::FormWindow {
public:
    // `outer` is the window's frame, title bar included.
    TForm(const char* name, TBounds outer, const char* caption);
    ~TForm() override;
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    HWND Handle() const { return handle_; }

private:
    friend class TControl;
    friend class TLabel;
    friend class TEdit;
    friend class TButton;
    friend class TApplication;

    // A message's answer, or none where the system's own handling follows.
    using Answer = std::optional<LRESULT>;
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Each message to the member that does what it asks.
    Answer handle(UINT message, WPARAM wParam, LPARAM lParam);
    Answer paint();
    Answer coloursChanged();
    Answer settingsChanged();
    Answer activated(WPARAM wParam);
    Answer sized(WPARAM how);
    Answer passFocus();
    // The keyboard goes back to where it belongs: to the control that had
    // it, once a restore is over (messages::FocusBack); to the form after a
    // box (messages::Reclaim); to an open box (messages::BackToBox).
    Answer focusBack();
    Answer reclaimKeyboard();
    Answer keyboardToBox();
    Answer answerObject(WPARAM wParam, LPARAM lParam);
    Answer timerEnded(WPARAM timer);
    Answer settle();
    Answer showHeldBoxes();
    Answer makeTips();
    Answer dpiChanged(UINT dpi, const RECT* suggested);
    Answer keepSize(MINMAXINFO& limits) const;
    Answer close();
    Answer sessionEnded(WPARAM ending);
    Answer destroyed();
    Answer detach();

    // Mouse messages of a control, as the rules see them; true when the
    // message must be kept from the control.
    bool keepsMouse(TControl& target, UINT message, WPARAM wParam, LPARAM lParam);
    void place(TControl& control) const;
    void scaleTo(UINT dpi);
    // Pixels of the design at the screen's DPI and the desktop's text size.
    int scaled(int pixels) const { return int(std::lround(pixels * (dpi_ / 96.0) * textScale_)); }
    // Takes the look from the system's colours, as forms::lookOf() and, in
    // high contrast, forms::highContrastLookOf() decide it. In high contrast
    // the system draws an edit's frame itself, in its own colours.
    void restyle();
    // The desktop's text size changed: the form is drawn for the new one.
    void rescale();
    // The ring that shows the focus on `control`, in the form's client area.
    RECT ringAround(HWND control) const;
    int ringWidth() const { return std::max(1, scaled(forms::FocusRingWidth)); }
    void redrawRing(HWND control) const;
    forms::Control controlOf(HWND window) const;
    // The edits' descriptions as tooltips, made once the form is shown.
    void tipsLater();
    // Shows `text` under `edit` for a while: why an input was refused, or
    // the field's hint.
    void showTip(TEdit& edit, const std::wstring& text);
    // Moves the window, never shrinking it, to show as much of it as the
    // work area of its monitor holds, its title bar first.
    void keepOnScreen();
    // The control at `control` in the tab order.
    TControl* control(forms::Control control) const { return tabOrder_[static_cast<std::size_t>(control)]; }

    // forms::FormWindow
    int controlCount() const override;
    forms::Control focused() const override;
    forms::EditEvents* events(forms::Control edit) override;  // nullptr for a control that is no edit
    void commitPending(forms::Control edit) override;
    void showFailure(const std::exception& failure) override;
    std::string text(forms::Control edit) const override;
    void announceRefusal(forms::Control edit, const std::string& words) override;
    void showRefusalReason(forms::Control edit, const std::string& words) override;
    void focus(forms::Control control, forms::Route route) override;
    void selectAll(forms::Control control) override;
    void settleLater() override;
    bool readOnly(forms::Control edit) const override;
    void refusePaste(forms::Control edit, const std::string& reason) override;
    void replace(forms::Control edit, int from, int to, std::u16string_view text) override;

    forms::FormRules rules_{*this};
    HWND handle_ = nullptr;
    TBounds outer_;
    UINT dpi_ = 96;
    double textScale_ = 1;  // of the design, for the desktop's text size
    forms::Look look_{};
    forms::Colour highlight_{};  // the system's selection colour
    bool systemColours_ = false;  // high contrast: drawn in the system's colours only
    HFONT font_ = nullptr;
    std::vector<TControl*> controls_;  // every control, in the order made
    std::vector<TControl*> tabOrder_;  // those that take the focus
    HWND lastFocus_ = nullptr;         // the control that last had the focus
    KeyboardReclaim reclaim_;  // after a box the user closed over the form
    Tooltips tips_;
};

// The application object: names the program, runs the message loop, and is
// the one place where a failure escaping an event handler is caught and
// shown.
class TApplication {
public:
    TApplication(int& argc, char** argv);
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    ~TApplication();

    // The command line, read before the application object is made (see
    // command_line.h): no option goes on to the system; --help and --version
    // are answered on the standard output, any other argument is refused on
    // the standard error, in the console the program was started from when
    // it was given none. Returns the exit status when it was answered.
    static std::optional<int> AnswerCommandLine(int argc, char** argv, const forms::Program& program);

    // The executable's file name without its directory, cut at its first ".",
    // every character after the first in lower case: "C:\KONVERT.EXE" gives
    // "Konvert". Captions the boxes. UTF-8.
    static std::string TitleFor(std::wstring_view executablePath);
    const std::string& Title() const { return title_; }

    // The program's identity on the desktop; Windows takes its path.
    static void SetAppId(std::string_view id);

    // Shows the main form as the launcher asked (normal, minimised or
    // maximised) and runs the message loop until it is closed.
    int Run(TForm& mainForm);

    TForm* MainForm() const { return mainForm_; }

    // The error box: the system's message box with the failure's message
    // (forms::errorBoxText), the error icon and one OK; modal.
    void ShowException(const std::exception& failure);

private:
    friend class TForm;
    friend void ShowMessage(std::string_view message);
    friend class TEdit;
    // A box, modal over the main form; held back while a call from outside
    // is being answered (forms::ApplicationRules::answerFirst).
    void box(const std::wstring& text, UINT type, bool centred);
    void showBox(const std::wstring& text, UINT type, bool centred);

    forms::ApplicationRules rules_;
    std::string title_;
    TForm* mainForm_ = nullptr;
    std::vector<TForm*> forms_;
};

// The running application object.
TApplication* Application();

// The information box: the message (UTF-8) and one OK, no icon, captioned
// with the application title, centred on the screen of the main form; modal.
void ShowMessage(std::string_view message);

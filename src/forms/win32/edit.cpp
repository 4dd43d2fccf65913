// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT
// The edit: its messages turned into the form's rules (keys, pastes,
// writes from outside, input method commits), and its refusal alert.

#include "forms.h"

#include "accessible.h"
#include "controls.h"
#include "keys.h"
#include "layout.h"
#include "messages.h"
#include "unicode.h"

#include <commctrl.h>
#include <imm.h>
#include <oleacc.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

// What a keypad key types (VK_NUMPAD0 to VK_DIVIDE, NumLock on): its digit
// or sign; the decimal and separator keys as the keyboard layout has them.
char32_t keypadCharacter(UINT key)
{
    if (key <= VK_NUMPAD9)
        return U'0' + (key - VK_NUMPAD0);
    if (key == VK_DECIMAL || key == VK_SEPARATOR)
        if (const UINT character = MapVirtualKeyW(key, MAPVK_VK_TO_CHAR) & 0xffff)
            return character;
    static constexpr char32_t signs[] = {U'*', U'+', U',', U'-', U'.', U'/'};  // VK_MULTIPLY to VK_DIVIDE
    return signs[key - VK_MULTIPLY];
}

// A key press as the classic key map names it, where the system's
// translation (TranslateMessage's WM_CHAR) differs from the map; nothing
// where the system types what the map does. `control`: Ctrl held, Alt not
// (Alt with the keypad composes a character by its code).
std::optional<forms::Key> translatedOtherwise(UINT key, bool control)
{
    if (!control)
        return std::nullopt;
    // Wine types 8 for Ctrl+Backspace, which would pass for Ctrl+H (Windows
    // types 127, as the map does).
    if (key == VK_BACK)
        return forms::Key{forms::Key::Kind::Backspace, 0, true, {}};
    // The system's layout does not type a keypad key's character with Ctrl
    // held (Wine types Ctrl+5 as a control code).
    if (key >= VK_NUMPAD0 && key <= VK_DIVIDE)
        return forms::Key{forms::Key::Kind::Keypad, keypadCharacter(key), true, {}};
    return std::nullopt;
}

}  // namespace

TEdit::TEdit(TForm* owner, const char* name, TBounds bounds, const char* text)
    : TControl(owner, WC_EDITW, name, bounds, text, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE),
      forms::EditEvents(static_cast<TObject&>(*this))
{
    SendMessageW(handle_, EM_SETLIMITTEXT, 0, 0);  // no limit but the system's
    owner->tabOrder_.push_back(this);
    owner->place(*this);
}

namespace {

// The one read of the clipboard under way. A thread of its own opens the
// clipboard and takes its text, which a program that renders it late keeps
// waiting for as long as it likes: the window goes on. Until that read
// ends the clipboard stays open to it, so no other read starts; a paste
// asked for meanwhile waits for the same text. The text comes back here, and
// the thread tells the edit that started it by messages::ClipboardRead.
// Never destroyed: a read may still wait while the program ends.
struct ClipboardReader {
    std::mutex lock;
    bool out = false;                 // a read is under way (the window's thread only)
    std::optional<std::wstring> text;  // what the read brought, until taken
    TEdit* waiting = nullptr;          // the edit whose paste waits for it
    UINT_PTR timer = 0;                // until the wait is over
};
ClipboardReader& clipboard = *new ClipboardReader;

void readClipboard(HWND told)
{
    std::wstring pasted;
    if (OpenClipboard(nullptr)) {
        if (const HANDLE data = GetClipboardData(CF_UNICODETEXT))
            if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
                pasted = text;
                GlobalUnlock(data);
            }
        CloseClipboard();
    }
    {
        const std::lock_guard held(clipboard.lock);
        clipboard.text = std::move(pasted);
    }
    PostMessageW(told, messages::ClipboardRead, 0, 0);
}

}  // namespace

void CALLBACK TEdit::waitEnded(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    if (timer != clipboard.timer)
        return;
    clipboard.timer = 0;
    if (TEdit* waiting = std::exchange(clipboard.waiting, nullptr))
        waiting->owner_->rules_.pasteUnanswered(waiting->pasteAsked_, forms::PasteSource::Clipboard);
}

TEdit::~TEdit()
{
    if (clipboard.waiting == this)
        clipboard.waiting = nullptr;
    if (font_)
        DeleteObject(font_);
}

std::string TEdit::Text() const { return Narrow(textOf(handle_)); }

void TEdit::SetText(std::string_view text)
{
    const std::wstring wide = Wide(text);
    byDefault(WM_SETTEXT, 0, LPARAM(wide.c_str()));
}

void TEdit::SetFocus()
{
    owner_->rules_.handlerSetsFocus();
    ::SetFocus(handle_);
}

void TEdit::SelectAll() { SendMessageW(handle_, EM_SETSEL, 0, -1); }

void TEdit::Describe(std::string_view name, std::string_view description)
{
    // A screen reader names the edit by the label made just before it; the
    // rules keep the name for the words of a refusal.
    described(name, description);
    description_ = Wide(description);
    owner_->tips_.describe(handle_, description_);
}

void TEdit::FitText(std::string_view alphabet, int length)
{
    alphabet_ = alphabet;
    length_ = length;
    fit();
}

// The room an edit leaves its text: the client area less its margins and
// the caret; a wider text scrolls.
void TEdit::fit()
{
    if (length_ == 0)
        return;
    RECT client{};
    GetClientRect(handle_, &client);
    const auto margins = DWORD(SendMessageW(handle_, EM_GETMARGINS, 0, 0));
    const int room = client.right - LOWORD(margins) - HIWORD(margins) - 1;
    const std::wstring alphabet = Wide(alphabet_);
    const HDC dc = GetDC(handle_);
    // The form's own font first: most edits keep it, and a font made is a
    // font matched, which costs the start.
    const int formsHeight = owner_->scaled(16);
    const auto fontOf = [&](int height) { return height == formsHeight ? owner_->font_ : formFont(height); };
    HFONT measured = nullptr;
    const int height = forms::fittedFontSize(formsHeight, [&](int tried) {
        const HFONT font = fontOf(tried);
        const HGDIOBJ before = SelectObject(dc, font);
        int widest = 0;
        for (const wchar_t c : alphabet) {
            SIZE size{};
            GetTextExtentPoint32W(dc, &c, 1, &size);
            widest = std::max(widest, int(size.cx));
        }
        SelectObject(dc, before);
        if (widest * length_ <= room) {
            measured = font;  // the one to keep
            return true;
        }
        if (font != owner_->font_)
            DeleteObject(font);
        return false;
    });
    const HFONT fitted = measured ? measured : fontOf(height);
    ReleaseDC(handle_, dc);
    SendMessageW(handle_, WM_SETFONT, WPARAM(fitted), TRUE);
    if (font_)
        DeleteObject(font_);
    font_ = fitted == owner_->font_ ? nullptr : fitted;  // the form's font is the form's to delete
}

namespace {

// Whether `message`, sent to an edit, may change its text (WM_SETTEXT,
// EM_REPLACESEL and WM_PASTE aside, which go in as pastes).
bool edits(UINT message, WPARAM wParam)
{
    switch (message) {
    case WM_CHAR:
    case WM_IME_CHAR:
    case WM_CLEAR:
    case WM_CUT:
    case WM_UNDO:
    case EM_UNDO:
        return true;
    case WM_UNICHAR:
        return wParam != UNICODE_NOCHAR;  // which asks only whether WM_UNICHAR is taken
    case WM_KEYDOWN:
        return wParam == VK_DELETE || wParam == VK_BACK || wParam == VK_INSERT;
    default:
        return false;
    }
}

}  // namespace

namespace {

// Whether `message` may change what an edit shows selected.
bool movesSelection(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_MOUSEMOVE: case WM_TIMER:
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_SETFOCUS: case WM_KILLFOCUS:
    case EM_SETSEL: case EM_REPLACESEL: case WM_SETTEXT: case WM_PASTE: case WM_CUT: case WM_CLEAR: case WM_UNDO:
    case EM_UNDO: case WM_IME_COMPOSITION: case WM_IME_ENDCOMPOSITION:
        return true;
    default:
        return false;
    }
}

}  // namespace

LRESULT TEdit::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = respond(message, wParam, lParam);
    if (message == WM_PAINT)
        drawSelection(false);
    else if (message == WM_NCPAINT)
        drawFrame();
    else if (movesSelection(message))
        drawSelection(true);
    return result;
}

void TEdit::drawSelection(bool changed)
{
    const forms::Look& look = owner_->look_;
    if (look.selection == owner_->highlight_ || !IsWindow(handle_))
        return;
    DWORD start = 0, end = 0;
    byDefault(EM_GETSEL, WPARAM(&start), LPARAM(&end));
    const Drawn now{start, end, byDefault(EM_GETFIRSTVISIBLELINE, 0, 0), GetFocus() == handle_};
    // Windows' edit draws a selection made by mouse or key at once, not when
    // it next paints: then it paints again, and the selection is drawn over.
    if (changed) {
        if (!(now == drawn_))
            InvalidateRect(handle_, nullptr, FALSE);
        return;
    }
    drawn_ = now;
    const std::wstring text = textOf(handle_);
    end = std::min<DWORD>(end, DWORD(text.size()));
    if (start >= end || (!now.focused && !(GetWindowLongW(handle_, GWL_STYLE) & ES_NOHIDESEL)))
        return;
    const HDC dc = GetDC(handle_);
    const HGDIOBJ before = SelectObject(dc, HGDIOBJ(byDefault(WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // Where a character starts; past the last one, where that one ends.
    const auto xOf = [&](DWORD i) {
        if (i < text.size())
            return int(short(LOWORD(byDefault(EM_POSFROMCHAR, i, 0))));
        SIZE last{};
        GetTextExtentPoint32W(dc, &text[i - 1], 1, &last);
        return int(short(LOWORD(byDefault(EM_POSFROMCHAR, i - 1, 0)))) + int(last.cx);
    };
    const int y = short(HIWORD(byDefault(EM_POSFROMCHAR, start, 0)));
    RECT format{};
    byDefault(EM_GETRECT, 0, LPARAM(&format));
    RECT selected{xOf(start), y, xOf(end), y + metrics.tmHeight};
    IntersectRect(&selected, &selected, &format);
    const bool hid = HideCaret(handle_);
    const COLORREF text_ = GetSysColor(COLOR_HIGHLIGHTTEXT);
    SetTextColor(dc, text_);
    SetBkColor(dc, RGB(look.selection.red, look.selection.green, look.selection.blue));
    ExtTextOutW(dc, xOf(start), y, ETO_OPAQUE | ETO_CLIPPED, &selected, &text[start], UINT(end - start), nullptr);
    if (hid)
        ShowCaret(handle_);
    SelectObject(dc, before);
    ReleaseDC(handle_, dc);
}

void TEdit::drawFrame()
{
    if (owner_->systemColours_)
        return;
    RECT window{};
    GetWindowRect(handle_, &window);
    OffsetRect(&window, -window.left, -window.top);
    const HDC dc = GetWindowDC(handle_);
    outline(dc, window, std::max(1, owner_->scaled(forms::FrameWidth)), owner_->look_.frame);
    ReleaseDC(handle_, dc);
}

LRESULT TEdit::respond(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The keyboard reaches only the edit that has the focus; another
    // program's message that edits one without it is a write from outside,
    // which leaves the focused field first, as a click here would.
    if (edits(message, wParam) && GetFocus() != handle_ && !admitWrite(u""))
        return 0;  // for WM_UNICHAR too: FALSE, nothing typed
    switch (message) {
    case WM_KEYDOWN:
        return keyDown(wParam, lParam);
    case WM_KEYUP:
        typedOnPress_ = false;
        break;
    case WM_CHAR:
        return character(wParam, lParam);
    case WM_UNICHAR:
        // A character sent as UTF-32, by another program or an input method:
        // typed as any other.
        if (wParam == UNICODE_NOCHAR)
            return TRUE;
        // A value past U+10FFFF is no character: U+FFFD, as forms/unicode.h
        // makes of one. Cut to a char32_t, a 64-bit wParam's value would
        // pass for another character.
        if (OnKeyPress) {
            typed(wParam <= 0x10ffff ? char32_t(wParam) : U'\xfffd', lParam);
            return FALSE;
        }
        break;
    case WM_GETOBJECT:
        return answerObject(wParam, lParam);
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION:
        return composition(message, wParam, lParam);
    // Text another program writes (a dictation tool, assistive technology
    // through the system's object) goes in as a paste: cleaned, its first
    // line, refused whole over the limit. The program's own writes go past.
    // Into a field without the focus, it is a click there first.
    case WM_SETTEXT:
        return writeFromOutside(lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"", false) ? TRUE : FALSE;
    case EM_REPLACESEL:
        writeFromOutside(lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"", true);
        return 0;
    case WM_PASTE:
        paste();
        return 0;
    case messages::ClipboardRead: {
        std::optional<std::wstring> pasted;
        {
            const std::lock_guard held(clipboard.lock);
            pasted = std::exchange(clipboard.text, std::nullopt);
        }
        if (!pasted)
            return 0;  // none ended: not the reader's message
        clipboard.out = false;
        if (clipboard.timer)
            KillTimer(nullptr, std::exchange(clipboard.timer, 0));
        if (TEdit* waiting = std::exchange(clipboard.waiting, nullptr))
            waiting->pasteCame(*pasted);
        return 0;
    }
    case WM_MBUTTONUP:
        return 0;  // Windows' edit does nothing with it; Wine's pastes the clipboard
    default:
        break;
    }
    return byDefault(message, wParam, lParam);
}

LRESULT TEdit::keyDown(WPARAM key, LPARAM lParam)
{
    typedOnPress_ = false;  // what an earlier press typed is past
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    // Wine's edit pastes on Shift+Insert whatever else is held, without
    // WM_PASTE, past the clean-up and the limit: every Shift+Insert is the
    // form's paste.
    if (key == VK_INSERT && shift) {
        paste();
        return 0;
    }
    // Ctrl+F1 shows the field's hint, which a mouse shows on hovering, for a
    // while (GTK's key for a tooltip).
    if (key == VK_F1 && control && !shift && !alt) {
        if (!description_.empty())
            owner_->showTip(*this, description_);
        return 0;
    }
    // Where the system would type otherwise, the key types the classic
    // map's characters as it goes down, and what the system then types for
    // it is dropped.
    if (const auto pressed = translatedOtherwise(UINT(key), control && !alt); pressed && OnKeyPress) {
        for (const char32_t c : forms::classicTyping(*pressed))
            typed(c, lParam);
        typedOnPress_ = true;
        return 0;
    }
    // What Ctrl+letter does is the control code it types, which the filter
    // sees; Wine's edit would select all on Ctrl+A by itself.
    if (control && !alt && key >= 'A' && key <= 'Z')
        return 0;
    return byDefault(WM_KEYDOWN, key, lParam);
}

LRESULT TEdit::character(WPARAM wParam, LPARAM lParam)
{
    if (typedOnPress_)
        return 0;
    if (!OnKeyPress)
        return byDefault(WM_CHAR, wParam, lParam);
    // A character past U+FFFF comes as two WM_CHAR messages, a unit each:
    // joined here, since only this port's system hands it over in halves.
    const auto unit = char16_t(wParam);
    if (forms::isHighSurrogate(unit)) {
        highSurrogate_ = unit;
        return 0;
    }
    char32_t key = unit;
    if (forms::isLowSurrogate(unit) && highSurrogate_)
        key = forms::joined(highSurrogate_, unit);
    highSurrogate_ = 0;
    return typed(key, lParam);
}

LRESULT TEdit::answerObject(WPARAM wParam, LPARAM lParam)
{
    // What it takes as its description, and a value set by assistive
    // technology goes in as a paste; and the last refusal, as an alert.
    if (const LRESULT object = accessibleObject(
            handle_, wParam, lParam,
            {.description = description_, .setValue = [this](const std::wstring& value) {
                 return writeFromOutside(value, false);
             }}))
        return object;
    // The alert only says what was refused: nothing is written through it.
    if (const LRESULT object = accessibleObject(
            handle_, wParam, lParam, {.object = RefusalObject, .name = refusal_, .role = ROLE_SYSTEM_ALERT, .readOnly = true}))
        return object;
    return byDefault(WM_GETOBJECT, wParam, lParam);
}

LRESULT TEdit::composition(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!OnKeyPress)
        return byDefault(message, wParam, lParam);
    // The composition shows in the input method's own window, not in the
    // field: the edit would put it over the selection, which is then gone
    // whatever the commit turns out to be.
    if (message != WM_IME_COMPOSITION)
        return DefWindowProcW(handle_, message, wParam, lParam);
    constexpr LPARAM result = GCS_RESULTSTR | GCS_RESULTCLAUSE | GCS_RESULTREADSTR | GCS_RESULTREADCLAUSE;
    if (lParam & GCS_RESULTSTR)
        commit();
    if (lParam & ~result)
        return DefWindowProcW(handle_, message, wParam, lParam & ~result);
    return 0;
}

LRESULT TEdit::typed(char32_t key, LPARAM lParam)
{
    const forms::Typing typing = owner_->rules_.typing(owner_->controlOf(handle_), std::u32string(1, key), false);
    if (typing.editsOwn) {
        if (key == U'\b')
            erase();
        else
            for (const wchar_t unit : Wide(std::u32string_view(&key, 1)))
                byDefault(WM_CHAR, unit, lParam);
        return 0;
    }
    for (const forms::TypingStep& step : typing.steps) {
        if (step.kind == forms::TypingStep::Kind::Erase) {
            erase();
        } else {
            const std::wstring text = Wide(step.text);
            byDefault(EM_REPLACESEL, TRUE, LPARAM(text.c_str()));
        }
    }
    return 0;
}

void TEdit::paste()
{
    // Another program's WM_PASTE may come to an edit without the focus.
    pasteAsked_ = owner_->rules_.askPaste(owner_->controlOf(handle_), GetFocus() == handle_);
    if (pasteAsked_ == 0)
        return;
    clipboard.waiting = this;
    if (clipboard.timer)
        KillTimer(nullptr, clipboard.timer);
    clipboard.timer = SetTimer(nullptr, 0, forms::PasteWait, waitEnded);
    if (!std::exchange(clipboard.out, true))
        std::thread(readClipboard, handle_).detach();
}

void TEdit::pasteCame(const std::wstring& pasted)
{
    const forms::Control control = owner_->controlOf(handle_);
    if (!owner_->rules_.pasteAnswered(pasteAsked_, Units(pasted)))
        return;
    if (GetFocus() != handle_ && !admitWrite(Units(pasted)))
        return;
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(handle_, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    owner_->rules_.paste(control, Units(pasted), int(start), int(end));
}

bool TEdit::admitWrite(std::u16string_view written)
{
    // Leaving the focused field may bring a box. It opens once the write
    // has its answer: the program that sent it (a screen reader, through
    // the system's object or the program's own) waits for that answer, and
    // must not wait while the user reads a box it cannot read.
    const auto admit = [&] { return owner_->rules_.admitWrite(owner_->controlOf(handle_), written); };
    TApplication* application = Application();
    return application ? application->rules_.answerFirst(admit) : admit();
}

bool TEdit::writeFromOutside(const std::wstring& written, bool overSelection)
{
    const forms::Control control = owner_->controlOf(handle_);
    if (!admitWrite(Units(written)))
        return false;
    // The selection as the write finds it: leaving the focused field may
    // have rewritten this one.
    DWORD start = 0;
    auto end = DWORD(GetWindowTextLengthW(handle_));
    if (overSelection)
        byDefault(EM_GETSEL, WPARAM(&start), LPARAM(&end));
    return owner_->rules_.write(control, Units(written), int(start), int(end));
}

// Erases the selection, or else the character before the cursor, as
// Backspace does; Wine's edit ignores Backspace while Ctrl is held (Ctrl+H).
void TEdit::erase()
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(handle_, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    if (start == end) {
        if (start == 0)
            return;
        const std::wstring text = textOf(handle_);
        const bool pair = start >= 2 && IS_LOW_SURROGATE(text[start - 1]) && IS_HIGH_SURROGATE(text[start - 2]);
        start -= pair ? 2 : 1;
        byDefault(EM_SETSEL, start, end);
    }
    byDefault(EM_REPLACESEL, TRUE, LPARAM(L""));
}

// An input method's commit is one input: it goes in whole, as the filter
// leaves each character, when every character passes, and otherwise
// nothing changes.
void TEdit::commit()
{
    const HIMC context = ImmGetContext(handle_);
    if (!context)
        return;
    const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
    std::wstring result(bytes > 0 ? std::size_t(bytes) / sizeof(wchar_t) : 0, L'\0');
    if (!result.empty())
        ImmGetCompositionStringW(context, GCS_RESULTSTR, result.data(), DWORD(result.size() * sizeof(wchar_t)));
    ImmReleaseContext(handle_, context);
    const auto kept = owner_->rules_.commit(owner_->controlOf(handle_), Characters(result));
    if (!kept)
        return;
    const std::wstring text = Wide(*kept);
    byDefault(EM_REPLACESEL, TRUE, LPARAM(text.c_str()));
}

// An input method's composition goes in as its result, through commit().
void TEdit::commitPending()
{
    if (const HIMC context = ImmGetContext(handle_)) {
        ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
        ImmReleaseContext(handle_, context);
    }
}

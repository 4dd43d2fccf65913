// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#include "forms.h"

#include "accessible.h"
#include "messages.h"
#include "system_function.h"

#include <commctrl.h>
#include <imm.h>
#include <oleacc.h>
#include <oleauto.h>

#include <algorithm>
#include <utility>

namespace {

constexpr UINT_PTR RefusalTimer = 1;
constexpr wchar_t FormClass[] = L"KonvertForm";

UINT dpiOf(HWND window)
{
    static const auto getDpiForWindow = systemFunction<UINT(WINAPI*)(HWND)>(L"user32.dll", "GetDpiForWindow");
    if (getDpiForWindow && window)
        if (const UINT dpi = getDpiForWindow(window))
            return dpi;
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return UINT(dpi);
}

// MS Sans Serif, bold, `height` pixels from top to bottom of its characters.
HFONT formFont(int height)
{
    return CreateFontW(-height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
}

// Finds the message box that a form owns (not one of its tooltips):
// `found` is the form and, once found, the box. (GetLastActivePopup does not
// give the box under Wine.)
BOOL CALLBACK findBox(HWND candidate, LPARAM found)
{
    auto& [form, box] = *reinterpret_cast<std::pair<HWND, HWND>*>(found);
    wchar_t kind[8] = {};
    GetClassNameW(candidate, kind, 8);
    if (GetWindow(candidate, GW_OWNER) != form || std::wstring_view(kind) != L"#32770" || !IsWindowVisible(candidate))
        return TRUE;
    box = candidate;
    return FALSE;
}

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

// A text of Windows as the form's rules take it; the same UTF-16 units.
std::u16string_view utf16View(std::wstring_view text)
{
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

std::wstring textOf(HWND window)
{
    std::wstring text(std::size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

std::wstring utf16(std::u32string_view text)
{
    std::wstring wide;
    for (const char32_t c : text) {
        if (c < 0x10000) {
            wide += wchar_t(c);
        } else {
            wide += wchar_t(0xd800 + ((c - 0x10000) >> 10));
            wide += wchar_t(0xdc00 + ((c - 0x10000) & 0x3ff));
        }
    }
    return wide;
}

std::u32string utf32(std::wstring_view text)
{
    std::u32string wide;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] <= 0xdfff)
            wide += 0x10000 + ((unit - 0xd800) << 10) + (char32_t(text[++i]) - 0xdc00);
        else
            wide += unit;
    }
    return wide;
}

}  // namespace

TControl::TControl(TForm* owner, const wchar_t* windowClass, const char*, TBounds bounds, const char* text, DWORD style,
                   DWORD extendedStyle)
    : owner_(owner), bounds_(bounds)
{
    handle_ = CreateWindowExW(extendedStyle, windowClass, Wide(text).c_str(),
                              WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, owner->handle_,
                              reinterpret_cast<HMENU>(owner->controls_.size() + 1), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(handle_, WM_SETFONT, WPARAM(owner->font_), FALSE);
    SetWindowSubclass(handle_, subclassProc, 0, DWORD_PTR(this));
    owner->controls_.push_back(this);
}

TControl::~TControl()
{
    if (IsWindow(handle_)) {
        RemoveWindowSubclass(handle_, subclassProc, 0);
        accessibleGone(handle_);
    }
}

LRESULT TControl::handle(UINT message, WPARAM wParam, LPARAM lParam) { return byDefault(message, wParam, lParam); }

LRESULT TControl::byDefault(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefSubclassProc(handle_, message, wParam, lParam);
}

LRESULT CALLBACK TControl::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self)
{
    auto* control = reinterpret_cast<TControl*>(self);
    TForm& form = *control->owner_;
    if (form.keepsMouse(*control, message, wParam, lParam))
        return 0;
    if (message == WM_SETFOCUS && form.controlOf(window) != forms::NoControl) {
        form.lastFocus_ = window;
        form.rules_.focusArrived(form.controlOf(window));
    }
    if (message == WM_DESTROY)
        accessibleGone(window);
    return control->handle(message, wParam, lParam);
}

TLabel::TLabel(TForm* owner, const char* name, TBounds bounds, const char* caption)
    : TControl(owner, WC_STATICW, name, bounds, caption, SS_LEFT | SS_NOPREFIX)
{
    owner->place(*this);
}

std::string TLabel::Caption() const { return Narrow(textOf(handle_)); }

TEdit::TEdit(TForm* owner, const char* name, TBounds bounds, const char* text)
    : TControl(owner, WC_EDITW, name, bounds, text, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE)
{
    SendMessageW(handle_, EM_SETLIMITTEXT, 0, 0);  // no limit but the system's
    owner->tabOrder_.push_back(this);
    owner->place(*this);
}

TEdit::~TEdit()
{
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
    // name is kept for what it is told of a refusal.
    name_ = name;
    description_ = Wide(description);
    if (owner_->tooltip_)
        owner_->addTip(*this);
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
    HFONT fitted = nullptr;
    // The form's own font first: most edits keep it, and a font made is a
    // font matched, which costs the start.
    for (int height = owner_->scaled(16); height > 6 && !fitted; --height) {
        const bool formsOwn = height == owner_->scaled(16);
        const HFONT font = formsOwn ? owner_->font_ : formFont(height);
        const HGDIOBJ before = SelectObject(dc, font);
        int widest = 0;
        for (const wchar_t c : alphabet) {
            SIZE size{};
            GetTextExtentPoint32W(dc, &c, 1, &size);
            widest = std::max(widest, int(size.cx));
        }
        SelectObject(dc, before);
        if (widest * length_ <= room || height == 7)
            fitted = font;
        else if (!formsOwn)
            DeleteObject(font);
    }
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
    case WM_UNICHAR:
    case WM_IME_CHAR:
    case WM_CLEAR:
    case WM_CUT:
    case WM_UNDO:
    case EM_UNDO:
        return true;
    case WM_KEYDOWN:
        return wParam == VK_DELETE || wParam == VK_BACK || wParam == VK_INSERT;
    default:
        return false;
    }
}

}  // namespace

LRESULT TEdit::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The keyboard reaches only the edit that has the focus; another
    // program's message that edits one without it is a write from outside,
    // which leaves the focused field first, as a click here would.
    if (edits(message, wParam) && GetFocus() != handle_ && !admitWrite(u""))
        return message == WM_UNICHAR ? FALSE : 0;
    switch (message) {
    case WM_KEYDOWN:
        return keyDown(wParam, lParam);
    case WM_KEYUP:
        keypadTyped_ = false;
        break;
    case WM_CHAR:
        return character(wParam, lParam);
    case WM_UNICHAR:
        // A character sent as UTF-32, by another program or an input method:
        // typed as any other.
        if (wParam == UNICODE_NOCHAR)
            return TRUE;
        if (OnKeyPress) {
            typed(char32_t(wParam), lParam);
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
    case WM_MBUTTONUP:
        return 0;  // Windows' edit does nothing with it; Wine's pastes the clipboard
    default:
        break;
    }
    return byDefault(message, wParam, lParam);
}

LRESULT TEdit::keyDown(WPARAM key, LPARAM lParam)
{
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
    if (key == VK_BACK)
        controlBackspace_ = control && !alt;
    // What Ctrl+letter does is the control code it types, which the filter
    // sees; Wine's edit would select all on Ctrl+A by itself.
    if (control && !alt && key >= 'A' && key <= 'Z')
        return 0;
    // A keypad key types its own character with Ctrl held too, which the
    // system's layout does not give (Wine types Ctrl+5 as a control code);
    // whatever the system then types for it is dropped. (Alt with the keypad
    // composes a character by its code, and is left alone.)
    keypadTyped_ = false;
    if (control && !alt && OnKeyPress && key >= VK_NUMPAD0 && key <= VK_DIVIDE) {
        typed(keypadCharacter(UINT(key)), lParam);
        keypadTyped_ = true;
        return 0;
    }
    return byDefault(WM_KEYDOWN, key, lParam);
}

LRESULT TEdit::character(WPARAM wParam, LPARAM lParam)
{
    if (std::exchange(keypadTyped_, false))
        return 0;
    if (!OnKeyPress)
        return byDefault(WM_CHAR, wParam, lParam);
    const auto unit = char16_t(wParam);
    if (unit >= 0xd800 && unit <= 0xdbff) {
        highSurrogate_ = unit;
        return 0;
    }
    char32_t key = unit;
    if (unit >= 0xdc00 && unit <= 0xdfff && highSurrogate_)
        key = 0x10000 + ((char32_t(highSurrogate_) - 0xd800) << 10) + (unit - 0xdc00);
    highSurrogate_ = 0;
    // Windows types 127 for Ctrl+Backspace, which Wine types as 8.
    if (key == u'\b' && std::exchange(controlBackspace_, false))
        key = 0x7f;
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
    const forms::Typing typing = forms::typeKey(std::u32string(1, key), false, owner_->rules_.keyFilter(owner_->controlOf(handle_)));
    if (typing.editsOwn) {
        if (key == U'\b')
            erase();
        else
            for (const wchar_t unit : utf16(std::u32string(1, key)))
                byDefault(WM_CHAR, unit, lParam);
        return 0;
    }
    for (const forms::TypingStep& step : typing.steps) {
        if (step.kind == forms::TypingStep::Kind::Erase) {
            erase();
        } else {
            const std::wstring text = utf16(step.text);
            byDefault(EM_REPLACESEL, TRUE, LPARAM(text.c_str()));
        }
    }
    return 0;
}

void TEdit::paste()
{
    std::wstring pasted;
    if (OpenClipboard(handle_)) {
        if (const HANDLE data = GetClipboardData(CF_UNICODETEXT))
            if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
                pasted = text;
                GlobalUnlock(data);
            }
        CloseClipboard();
    }
    // Another program's WM_PASTE may come to an edit without the focus.
    const forms::Control control = owner_->controlOf(handle_);
    if (pasted.empty() || (GetFocus() != handle_ && !admitWrite(utf16View(pasted))))
        return;
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(handle_, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    owner_->rules_.paste(control, utf16View(pasted), int(start), int(end));
}

bool TEdit::admitWrite(std::u16string_view written)
{
    // Leaving the focused field may bring a box. It opens once the write
    // has its answer: the program that sent it (a screen reader, through
    // the system's object or the program's own) waits for that answer, and
    // must not wait while the user reads a box it cannot read.
    const auto admit = [&] { return owner_->rules_.admitWrite(owner_->controlOf(handle_), written); };
    TApplication* application = Application();
    return application ? application->answerFirst(admit) : admit();
}

bool TEdit::writeFromOutside(const std::wstring& written, bool overSelection)
{
    const forms::Control control = owner_->controlOf(handle_);
    if (!admitWrite(utf16View(written)))
        return false;
    // The selection as the write finds it: leaving the focused field may
    // have rewritten this one.
    DWORD start = 0;
    auto end = DWORD(GetWindowTextLengthW(handle_));
    if (overSelection)
        byDefault(EM_GETSEL, WPARAM(&start), LPARAM(&end));
    return owner_->rules_.write(control, utf16View(written), int(start), int(end));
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
    const auto kept = forms::committedText(utf32(result), owner_->rules_.keyFilter(owner_->controlOf(handle_)));
    if (!kept)
        return;
    const std::wstring text = utf16(*kept);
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

TButton::TButton(TForm* owner, const char* name, TBounds bounds, const char* caption)
    : TControl(owner, WC_BUTTONW, name, bounds, caption, WS_TABSTOP | BS_PUSHBUTTON)
{
    owner->tabOrder_.push_back(this);
    owner->place(*this);
}

LRESULT TButton::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A push button, which Wine's object for it does not say. Its default
    // action (voice control's and switch access's click, which Wine's object
    // does not do) is a click, the edit being left first; once the call is
    // over, so that a box never keeps the caller waiting. The system's
    // object clicks by messages (BM_CLICK, we take it), a click as the
    // mouse's.
    if (message == WM_GETOBJECT)
        if (const LRESULT object = accessibleObject(
                handle_, wParam, lParam,
                {.role = ROLE_SYSTEM_PUSHBUTTON,
                 .defaultAction = [this] { PostMessageW(handle_, messages::ClickFromOutside, 0, 0); }}))
            return object;
    if (message == messages::ClickFromOutside) {
        if (owner_->rules_.enterFromOutside(owner_->controlOf(handle_)))
            SendMessageW(GetParent(handle_), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(handle_), BN_CLICKED), LPARAM(handle_));
        return 0;
    }
    return byDefault(message, wParam, lParam);
}

TForm::TForm(const char*, TBounds outer, const char* caption) : outer_(outer)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    static const ATOM registered = [instance] {
        WNDCLASSEXW form{};
        form.cbSize = sizeof form;
        form.lpfnWndProc = windowProc;
        form.hInstance = instance;
        form.hIcon = LoadIconW(instance, L"MAINICON");
        form.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                     GetSystemMetrics(SM_CYSMICON), 0));
        form.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
        form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        form.lpszClassName = FormClass;
        return RegisterClassExW(&form);
    }();
    (void)registered;
    // Made where it was designed, then scaled for the DPI of the screen there.
    CreateWindowExW(0, FormClass, Wide(caption).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, outer.left, outer.top,
                    outer.width, outer.height, nullptr, nullptr, instance, this);
    dpi_ = dpiOf(handle_);
    font_ = formFont(scaled(16));
    SetWindowPos(handle_, nullptr, scaled(outer.left), scaled(outer.top), scaled(outer.width), scaled(outer.height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    keepOnScreen();
    if (TApplication* application = Application()) {
        if (!application->mainForm_)
            application->mainForm_ = this;
        application->forms_.push_back(this);
    }
}

TForm::~TForm()
{
    if (TApplication* application = Application()) {
        std::erase(application->forms_, this);
        if (application->mainForm_ == this)
            application->mainForm_ = nullptr;
    }
    if (IsWindow(handle_))
        DestroyWindow(handle_);
    DeleteObject(font_);
}

LRESULT CALLBACK TForm::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->handle_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(form));
    }
    auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return form ? form->handle(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TForm::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND window = handle_;
    switch (message) {
    case WM_ACTIVATE:
        if (activated(wParam))
            return 0;
        break;
    case WM_SIZE:
        // Restored from minimised while active (started minimised with
        // activation, then restored from the taskbar or by a program): the
        // system leaves the keyboard with the form itself, where typing goes
        // nowhere. Once the restore is over, it goes back to the control
        // that had it, or the first one.
        if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED)
            PostMessageW(window, messages::FocusBack, 0, 0);
        break;
    case messages::Reclaim:
    case messages::FocusBack:
    case messages::BackToBox:
        keyboardBack(message);
        return 0;
    case WM_GETOBJECT:
        // Named by its title, which Wine's object for the window does not say.
        if (const LRESULT object = accessibleObject(window, wParam, lParam, {.object = OBJID_WINDOW, .standard = OBJID_WINDOW, .name = textOf(window)}))
            return object;
        break;
    case WM_SETFOCUS:
        // The form itself never keeps the focus: it goes to the control that
        // had it, or, the first time, to the first control with its text
        // selected (the form may have been started minimised, and only now
        // shown).
        if (lastFocus_ && IsWindow(lastFocus_))
            ::SetFocus(lastFocus_);
        else
            rules_.start();
        return 0;
    case WM_TIMER:
        if (wParam == RefusalTimer) {
            KillTimer(window, RefusalTimer);
            SendMessageW(refusalTip_, TTM_TRACKACTIVATE, FALSE, 0);
            return 0;
        }
        break;
    case messages::Settle:
        rules_.settle();
        return 0;
    case messages::ShowBoxes:
        if (Application())
            Application()->showHeldBoxes();
        return 0;
    case messages::Tips:
        makeTips();
        return 0;
    case WM_DPICHANGED:
        dpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_GETMINMAXINFO: {
        // Windows would shrink a window larger than the screen to the
        // screen's size; this one keeps its size and is moved instead.
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMaxTrackSize.x = std::max(limits->ptMaxTrackSize.x, LONG(scaled(outer_.width)));
        limits->ptMaxTrackSize.y = std::max(limits->ptMaxTrackSize.y, LONG(scaled(outer_.height)));
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_ENDSESSION:
        // The session ends, or the Restart Manager closes the program for an
        // installer that replaces its files (ENDSESSION_CLOSEAPP). Konvert
        // holds no data, so it ends at once, leaving any open box through
        // the box's own loop. Returning is not enough: the Restart Manager
        // waits for the process to end.
        if (wParam)
            PostQuitMessage(0);
        return 0;
    case WM_DESTROY:
        accessibleGone(window);
        if (Application() && Application()->mainForm_ == this)
            PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        handle_ = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool TForm::activated(WPARAM wParam)
{
    // The focus comes back where it was when the form was left. While one
    // of the program's boxes is open (the form is disabled), the box keeps
    // the keyboard, whoever brings the form to the front.
    if (LOWORD(wParam) == WA_INACTIVE) {
        if (reclaiming_ && IsWindowEnabled(handle_))
            PostMessageW(handle_, messages::Reclaim, 0, 0);
        return false;
    }
    if (!IsWindowEnabled(handle_)) {
        PostMessageW(handle_, messages::BackToBox, 0, 0);
        return false;
    }
    if (lastFocus_ && IsWindow(lastFocus_) && !HIWORD(wParam)) {
        ::SetFocus(lastFocus_);
        return true;
    }
    return false;
}

void TForm::keyboardBack(UINT message)
{
    switch (message) {
    case messages::Reclaim:
        if (std::exchange(reclaiming_, false))
            SetForegroundWindow(handle_);
        break;
    case messages::FocusBack:
        if (GetActiveWindow() == handle_ && IsWindowEnabled(handle_) && controlOf(GetFocus()) == forms::NoControl) {
            if (lastFocus_ && IsWindow(lastFocus_))
                ::SetFocus(lastFocus_);
            else
                rules_.start();
        }
        break;
    case messages::BackToBox: {
        std::pair<HWND, HWND> search{handle_, nullptr};
        EnumThreadWindows(GetCurrentThreadId(), findBox, LPARAM(&search));
        if (search.second)
            SetForegroundWindow(search.second);
        break;
    }
    default:
        break;
    }
}

void TForm::dpiChanged(UINT dpi, const RECT& suggested)
{
    scaleTo(dpi);
    SetWindowPos(handle_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::place(TControl& control) const
{
    const TBounds& bounds = control.bounds_;
    int width = scaled(bounds.width);
    if (dynamic_cast<TLabel*>(&control)) {  // as wide as its caption
        const std::wstring caption = textOf(control.handle_);
        const HDC dc = GetDC(control.handle_);
        const HGDIOBJ before = SelectObject(dc, font_);
        SIZE size{};
        GetTextExtentPoint32W(dc, caption.c_str(), int(caption.size()), &size);
        SelectObject(dc, before);
        ReleaseDC(control.handle_, dc);
        width = size.cx;
    }
    SetWindowPos(control.handle_, nullptr, scaled(bounds.left), scaled(bounds.top), width, scaled(bounds.height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::scaleTo(UINT dpi)
{
    dpi_ = dpi;
    const HFONT old = std::exchange(font_, formFont(scaled(16)));
    for (TControl* control : controls_) {
        SendMessageW(control->handle_, WM_SETFONT, WPARAM(font_), FALSE);
        place(*control);
        if (auto* edit = dynamic_cast<TEdit*>(control))
            edit->fit();
    }
    DeleteObject(old);
    InvalidateRect(handle_, nullptr, TRUE);
}

forms::Control TForm::controlOf(HWND window) const
{
    const auto at = std::find_if(tabOrder_.begin(), tabOrder_.end(), [window](const TControl* c) { return c->handle_ == window; });
    return at == tabOrder_.end() ? forms::NoControl : forms::Control(at - tabOrder_.begin());
}

bool TForm::keepsMouse(TControl& target, UINT message, WPARAM wParam, LPARAM lParam)
{
    using Mouse = forms::FormRules::Mouse;
    // A double click's second press comes as its DBLCLK message.
    static constexpr struct {
        UINT message;
        Mouse part;
        forms::Buttons button;
    } parts[] = {
        {WM_LBUTTONDOWN, Mouse::Press, MK_LBUTTON},   {WM_LBUTTONDBLCLK, Mouse::Press, MK_LBUTTON},
        {WM_RBUTTONDOWN, Mouse::Press, MK_RBUTTON},   {WM_RBUTTONDBLCLK, Mouse::Press, MK_RBUTTON},
        {WM_MBUTTONDOWN, Mouse::Press, MK_MBUTTON},   {WM_MBUTTONDBLCLK, Mouse::Press, MK_MBUTTON},
        {WM_LBUTTONUP, Mouse::Release, MK_LBUTTON},   {WM_RBUTTONUP, Mouse::Release, MK_RBUTTON},
        {WM_MBUTTONUP, Mouse::Release, MK_MBUTTON},   {WM_MOUSEMOVE, Mouse::Move, 0},
        {WM_CONTEXTMENU, Mouse::Menu, MK_RBUTTON},
    };
    const auto found = std::find_if(std::begin(parts), std::end(parts), [message](const auto& p) { return p.message == message; });
    if (found == std::end(parts) || (message == WM_CONTEXTMENU && lParam == -1))  // a menu asked for by keyboard
        return false;
    const Mouse part = found->part;
    const forms::Buttons button = found->button;
    const forms::Buttons held = part == Mouse::Menu ? 0 : forms::Buttons(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON));
    const forms::Control control = controlOf(target.handle_);
    bool kept = false;
    for (TForm* form : Application()->forms_)
        kept = form->rules_.isRestOfRefusedClick(part, form == this ? control : forms::NoControl, button, held) || kept;
    if (part == Mouse::Press && control != forms::NoControl && GetFocus() != target.handle_ && IsWindowEnabled(target.handle_))
        return !rules_.press(control, button, held | button);
    return kept;
}

int TForm::controlCount() const { return int(tabOrder_.size()); }

forms::Control TForm::focused() const
{
    const forms::Control control = controlOf(GetFocus());
    return control != forms::NoControl ? control : controlOf(lastFocus_);
}

bool TForm::hasExit(forms::Control control) const
{
    const auto* edit = dynamic_cast<const TEdit*>(this->control(control));
    return edit && edit->OnExit;
}

void TForm::commitPending(forms::Control edit) { static_cast<TEdit*>(control(edit))->commitPending(); }

void TForm::runExit(forms::Control edit)
{
    auto* sender = static_cast<TEdit*>(control(edit));
    Application()->Guard([&] { sender->OnExit(sender); });
}

// Each kind of screen reader hears the refusal once, in its own way: a UI
// Automation client (Narrator) by the notification, where the system has
// it (Windows 10 1709 and later); an MSAA client by the alert, an object of
// the edit's that holds the message, whose event screen readers speak. The
// alert is raised wherever the notification is too: an MSAA client hears no
// notification, and Wine 10 takes the notification without passing it on.
void TForm::announceRefusal(forms::Control edit)
{
    auto* refused = static_cast<TEdit*>(control(edit));
    refused->refusal_ = Wide(forms::refusalText(refused->Text(), refused->name_, Narrow(refused->description_)));
    raiseNotification(refused->handle_, refused->refusal_);
    NotifyWinEvent(EVENT_SYSTEM_ALERT, refused->handle_, TEdit::RefusalObject, CHILDID_SELF);
}

void TForm::focus(forms::Control control, forms::Route) { ::SetFocus(this->control(control)->handle_); }

void TForm::selectAll(forms::Control control)
{
    if (auto* edit = dynamic_cast<TEdit*>(this->control(control)))
        edit->SelectAll();
}

void TForm::settleLater() { PostMessageW(handle_, messages::Settle, 0, 0); }

bool TForm::readOnly(forms::Control edit) const
{
    return (GetWindowLongW(control(edit)->handle_, GWL_STYLE) & ES_READONLY) != 0;
}

void TForm::refusePaste(forms::Control edit, const std::string& reason)
{
    MessageBeep(MB_OK);
    showRefusal(*static_cast<TEdit*>(control(edit)), Wide(reason));
}

bool TForm::filterKey(forms::Control edit, char32_t& key)
{
    auto* filtered = static_cast<TEdit*>(control(edit));
    return !filtered->OnKeyPress || Application()->Guard([&] { filtered->OnKeyPress(filtered, key); });
}

bool TForm::cleanPaste(forms::Control edit, std::u16string& text)
{
    auto* pasted = static_cast<TEdit*>(control(edit));
    if (!pasted->OnPaste)
        return true;
    std::string cleaned = Narrow({reinterpret_cast<const wchar_t*>(text.data()), text.size()});
    if (!Application()->Guard([&] { pasted->OnPaste(pasted, cleaned); }))
        return false;
    const std::wstring wide = Wide(cleaned);
    text.assign(wide.begin(), wide.end());
    return true;
}

void TForm::replace(forms::Control edit, int from, int to, std::u16string_view text)
{
    auto* replaced = static_cast<TEdit*>(control(edit));
    const std::wstring wide(text.begin(), text.end());
    replaced->byDefault(EM_SETSEL, WPARAM(from), LPARAM(to));
    replaced->byDefault(EM_REPLACESEL, TRUE, LPARAM(wide.c_str()));
}

// One tooltip window shows every edit's description. It is made once the
// form is on screen: made before, it held the window back by half as long
// again as the form takes without it.
void TForm::tipsLater() { PostMessageW(handle_, messages::Tips, 0, 0); }

void TForm::makeTips()
{
    if (tooltip_)
        return;
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle_, nullptr, GetModuleHandleW(nullptr), nullptr);
    for (TControl* control : controls_)
        if (auto* edit = dynamic_cast<TEdit*>(control); edit && !edit->description_.empty())
            addTip(*edit);
}

void TForm::addTip(TEdit& edit)
{
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = handle_;
    tool.uId = UINT_PTR(edit.handle_);
    tool.lpszText = edit.description_.data();
    SendMessageW(tooltip_, TTM_DELTOOLW, 0, LPARAM(&tool));  // a description given again replaces the first
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, LPARAM(&tool));
}

void TForm::showRefusal(TEdit& edit, const std::wstring& reason)
{
    if (!refusalTip_)
        refusalTip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle_, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
    refusalTipText_ = reason;
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = handle_;
    tool.uId = 1;
    tool.lpszText = refusalTipText_.data();
    SendMessageW(refusalTip_, TTM_DELTOOLW, 0, LPARAM(&tool));
    SendMessageW(refusalTip_, TTM_ADDTOOLW, 0, LPARAM(&tool));
    RECT field{};
    GetWindowRect(edit.handle_, &field);
    SendMessageW(refusalTip_, TTM_TRACKPOSITION, 0, MAKELPARAM(field.left, field.bottom));
    SendMessageW(refusalTip_, TTM_TRACKACTIVATE, TRUE, LPARAM(&tool));
    SetTimer(handle_, RefusalTimer, 5000, nullptr);
}

void TForm::keepOnScreen()
{
    RECT frame{};
    GetWindowRect(handle_, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromRect(&frame, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    const TBounds kept = forms::keptOnScreen({frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top},
                                             {work.left, work.top, work.right - work.left, work.bottom - work.top});
    if (kept.left != frame.left || kept.top != frame.top)
        SetWindowPos(handle_, nullptr, kept.left, kept.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

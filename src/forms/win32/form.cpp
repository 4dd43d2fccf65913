// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT
// The form: its window, font and place at every DPI, its controls in tab
// order, the mouse after a refused move, and the window operations that its
// rules call.

#include "forms.h"

#include "accessible.h"
#include "controls.h"
#include "layout.h"
#include "messages.h"
#include "system_function.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <utility>

namespace {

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

// The desktop's own text is the system's message font, which Windows' "Make
// text bigger" grows; Windows starts it at 9 points.
constexpr double UsualPoints = 9;

double desktopTextScale()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return 1;
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);  // the system's, which the metrics are for
    ReleaseDC(nullptr, screen);
    return forms::textScale(std::abs(metrics.lfMessageFont.lfHeight) * 72.0 / dpi, UsualPoints);
}

forms::Colour systemColour(int index)
{
    const COLORREF c = GetSysColor(index);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

}  // namespace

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
    textScale_ = desktopTextScale();
    restyle();
    font_ = formFont(scaled(16));
    SetWindowPos(handle_, nullptr, scaled(outer.left), scaled(outer.top), scaled(outer.width), scaled(outer.height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    keepOnScreen();
    if (TApplication* application = Application()) {
        if (!application->mainForm_)
            application->mainForm_ = this;
        application->forms_.push_back(this);
        application->rules_.add(rules_);
    }
}

TForm::~TForm()
{
    if (TApplication* application = Application()) {
        std::erase(application->forms_, this);
        application->rules_.remove(rules_);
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
    if (auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        if (const Answer answer = form->handle(message, wParam, lParam))
            return *answer;
    return DefWindowProcW(window, message, wParam, lParam);
}

// The members that answer messages are inline, as they are called from
// here alone: each folds into the switch instead of standing as a function
// of its own, which the program would carry as 3 kB more.
inline TForm::Answer TForm::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: return paint();
    case WM_SYSCOLORCHANGE: case WM_THEMECHANGED: return coloursChanged();
    case WM_SETTINGCHANGE: return settingsChanged();
    case WM_ACTIVATE: return activated(wParam);
    case WM_SIZE: return sized(wParam);
    case WM_SETFOCUS: return passFocus();
    case messages::FocusBack: return focusBack();
    case messages::Reclaim: return reclaimKeyboard();
    case messages::BackToBox: return keyboardToBox();
    case WM_GETOBJECT: return answerObject(wParam, lParam);
    case WM_TIMER: return timerEnded(wParam);
    case messages::Settle: return settle();
    case messages::ShowBoxes: return showHeldBoxes();
    case messages::Tips: return makeTips();
    case WM_DPICHANGED: return dpiChanged(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
    case WM_GETMINMAXINFO: return keepSize(*reinterpret_cast<MINMAXINFO*>(lParam));
    case WM_CLOSE: return close();
    case WM_ENDSESSION: return sessionEnded(wParam);
    case WM_DESTROY: return destroyed();
    case WM_NCDESTROY: return detach();
    default: return std::nullopt;
    }
}

inline TForm::Answer TForm::coloursChanged()
{
    restyle();
    return std::nullopt;
}

inline TForm::Answer TForm::settingsChanged()
{
    restyle();
    rescale();
    return std::nullopt;
}

inline TForm::Answer TForm::activated(WPARAM wParam)
{
    redrawRing(lastFocus_);  // shown while the form is active
    // The focus comes back where it was when the form was left. While one
    // of the program's boxes is open (the form is disabled), the box keeps
    // the keyboard, whoever brings the form to the front.
    if (LOWORD(wParam) == WA_INACTIVE) {
        reclaim_.lost();
        return std::nullopt;
    }
    reclaim_.taken();
    if (!IsWindowEnabled(handle_)) {
        PostMessageW(handle_, messages::BackToBox, 0, 0);
        return std::nullopt;
    }
    if (lastFocus_ && IsWindow(lastFocus_) && !HIWORD(wParam)) {
        ::SetFocus(lastFocus_);
        return 0;
    }
    return std::nullopt;
}

inline TForm::Answer TForm::sized(WPARAM how)
{
    // Restored from minimised while active (started minimised with
    // activation, then restored from the taskbar or by a program): the
    // system leaves the keyboard with the form itself, where typing goes
    // nowhere. Once the restore is over, it goes back to the control that
    // had it, or the first one.
    if (how == SIZE_RESTORED || how == SIZE_MAXIMIZED)
        PostMessageW(handle_, messages::FocusBack, 0, 0);
    return std::nullopt;
}

// The form itself never keeps the focus: it goes to the control that had
// it, or, the first time, to the first control with its text selected (the
// form may have been started minimised, and only now shown).
inline TForm::Answer TForm::passFocus()
{
    if (lastFocus_ && IsWindow(lastFocus_))
        ::SetFocus(lastFocus_);
    else
        rules_.start();
    return 0;
}

inline TForm::Answer TForm::focusBack()
{
    if (GetActiveWindow() == handle_ && IsWindowEnabled(handle_) && controlOf(GetFocus()) == forms::NoControl)
        passFocus();
    return 0;
}

inline TForm::Answer TForm::reclaimKeyboard()
{
    reclaim_.takeBack();
    return 0;
}

inline TForm::Answer TForm::keyboardToBox()
{
    std::pair<HWND, HWND> search{handle_, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), findBox, LPARAM(&search));
    if (search.second)
        SetForegroundWindow(search.second);
    return 0;
}

// Named by its title, which Wine's object for the window does not say.
inline TForm::Answer TForm::answerObject(WPARAM wParam, LPARAM lParam)
{
    if (const LRESULT object = accessibleObject(handle_, wParam, lParam, {.object = OBJID_WINDOW, .standard = OBJID_WINDOW, .name = textOf(handle_)}))
        return object;
    return std::nullopt;
}

inline TForm::Answer TForm::timerEnded(WPARAM timer)
{
    switch (timer) {
    case timers::Settled: reclaim_.settled(); return 0;
    case timers::ShownText: tips_.hideShown(); return 0;
    default: return std::nullopt;
    }
}

inline TForm::Answer TForm::settle()
{
    rules_.settle();
    return 0;
}

inline TForm::Answer TForm::showHeldBoxes()
{
    if (Application())
        Application()->rules_.showHeldBoxes();
    return 0;
}

// Windows would shrink a window larger than the screen to the screen's
// size; this one keeps its size and is moved instead.
inline TForm::Answer TForm::keepSize(MINMAXINFO& limits) const
{
    limits.ptMaxTrackSize.x = std::max(limits.ptMaxTrackSize.x, LONG(scaled(outer_.width)));
    limits.ptMaxTrackSize.y = std::max(limits.ptMaxTrackSize.y, LONG(scaled(outer_.height)));
    return 0;
}

inline TForm::Answer TForm::close()
{
    DestroyWindow(handle_);
    return 0;
}

// The session ends, or the Restart Manager closes the program for an
// installer that replaces its files (ENDSESSION_CLOSEAPP). Konvert holds no
// data, so it ends at once, leaving any open box through the box's own
// loop. Returning is not enough: the Restart Manager waits for the process
// to end.
inline TForm::Answer TForm::sessionEnded(WPARAM ending)
{
    if (ending)
        PostQuitMessage(0);
    return 0;
}

inline TForm::Answer TForm::destroyed()
{
    accessibleGone(handle_);
    if (Application() && Application()->mainForm_ == this)
        PostQuitMessage(0);
    return 0;
}

inline TForm::Answer TForm::detach()
{
    SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    handle_ = nullptr;
    return std::nullopt;
}

// Another program may send the message too, under Wine with its arguments
// as they are: without a DPI or a rectangle, it changes nothing.
inline TForm::Answer TForm::dpiChanged(UINT dpi, const RECT* suggested)
{
    if (dpi == 0 || !suggested)
        return std::nullopt;
    scaleTo(dpi);
    SetWindowPos(handle_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

void TForm::restyle()
{
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    systemColours_ = SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) && (contrast.dwFlags & HCF_HIGHCONTRASTON);
    highlight_ = systemColour(COLOR_HIGHLIGHT);
    const forms::Palette palette{.window = systemColour(COLOR_BTNFACE),
                                 .base = systemColour(COLOR_WINDOW),
                                 .highlight = highlight_,
                                 .highlightedText = systemColour(COLOR_HIGHLIGHTTEXT),
                                 .frame = systemColour(systemColours_ ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW)};
    look_ = systemColours_ ? forms::highContrastLookOf(palette, systemColour(COLOR_WINDOWTEXT)) : forms::lookOf(palette);
    RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void TForm::rescale()
{
    const double scale = desktopTextScale();
    if (scale == textScale_)
        return;
    textScale_ = scale;
    scaleTo(dpi_);
    SetWindowPos(handle_, nullptr, 0, 0, scaled(outer_.width), scaled(outer_.height), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    keepOnScreen();
}

RECT TForm::ringAround(HWND control) const
{
    RECT ring{};
    GetWindowRect(control, &ring);
    MapWindowPoints(nullptr, handle_, reinterpret_cast<POINT*>(&ring), 2);
    InflateRect(&ring, ringWidth(), ringWidth());
    return ring;
}

void TForm::redrawRing(HWND control) const
{
    if (!control || controlOf(control) == forms::NoControl)
        return;
    const RECT ring = ringAround(control);
    InvalidateRect(handle_, &ring, TRUE);
}

// The form's own pixels: its background, and the ring around the focused
// control while the form is active.
inline TForm::Answer TForm::paint()
{
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(handle_, &paint);
    const HWND focus = GetFocus();
    if (controlOf(focus) != forms::NoControl && GetActiveWindow() == handle_)
        outline(dc, ringAround(focus), ringWidth(), look_.focusRing);
    EndPaint(handle_, &paint);
    return 0;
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
        {WM_LBUTTONDOWN, Mouse::Press, MK_LBUTTON},   {WM_LBUTTONDBLCLK, Mouse::DoublePress, MK_LBUTTON},
        {WM_RBUTTONDOWN, Mouse::Press, MK_RBUTTON},   {WM_RBUTTONDBLCLK, Mouse::DoublePress, MK_RBUTTON},
        {WM_MBUTTONDOWN, Mouse::Press, MK_MBUTTON},   {WM_MBUTTONDBLCLK, Mouse::DoublePress, MK_MBUTTON},
        {WM_LBUTTONUP, Mouse::Release, MK_LBUTTON},   {WM_RBUTTONUP, Mouse::Release, MK_RBUTTON},
        {WM_MBUTTONUP, Mouse::Release, MK_MBUTTON},   {WM_MOUSEMOVE, Mouse::Move, 0},
        {WM_CONTEXTMENU, Mouse::Menu, MK_RBUTTON},
    };
    const auto found = std::find_if(std::begin(parts), std::end(parts), [message](const auto& p) { return p.message == message; });
    if (found == std::end(parts) || (message == WM_CONTEXTMENU && lParam == -1))  // a menu asked for by keyboard
        return false;
    const Mouse part = found->part;
    const forms::Buttons held = part == Mouse::Menu ? 0 : forms::Buttons(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON));
    const forms::Control control = controlOf(target.handle_);
    const bool takesFocus = control != forms::NoControl && GetFocus() != target.handle_ && IsWindowEnabled(target.handle_);
    return Application()->rules_.keepsMouse(part, &rules_, control, found->button, held, takesFocus);
}

int TForm::controlCount() const { return int(tabOrder_.size()); }

forms::Control TForm::focused() const
{
    const forms::Control control = controlOf(GetFocus());
    return control != forms::NoControl ? control : controlOf(lastFocus_);
}

forms::EditEvents* TForm::events(forms::Control edit) { return dynamic_cast<TEdit*>(control(edit)); }

void TForm::commitPending(forms::Control edit) { static_cast<TEdit*>(control(edit))->commitPending(); }

void TForm::showFailure(const std::exception& failure) { Application()->ShowException(failure); }

// Each kind of screen reader hears the refusal once, in its own way: a UI
// Automation client (Narrator) by the notification, where the system has
// it (Windows 10 1709 and later); an MSAA client by the alert, an object of
// the edit's that holds the message, whose event screen readers speak. The
// alert is raised wherever the notification is too: an MSAA client hears no
// notification, and Wine 10 accepts one that no client was seen to get
// (its client side lacks notification handlers, as far as its sources show).
void TForm::announceRefusal(forms::Control edit, const std::string& words)
{
    auto* refused = static_cast<TEdit*>(control(edit));
    refused->refusal_ = Wide(words);
    raiseRefusal(refused->handle_, refused->refusal_);
    NotifyWinEvent(EVENT_SYSTEM_ALERT, refused->handle_, TEdit::RefusalObject, CHILDID_SELF);
}

void TForm::showRefusalReason(forms::Control edit, const std::string& words)
{
    showTip(*static_cast<TEdit*>(control(edit)), Wide(words));
}

std::string TForm::text(forms::Control edit) const { return static_cast<const TEdit*>(control(edit))->Text(); }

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
    showTip(*static_cast<TEdit*>(control(edit)), Wide(reason));
}

void TForm::replace(forms::Control edit, int from, int to, std::u16string_view text)
{
    auto* replaced = static_cast<TEdit*>(control(edit));
    const std::wstring wide = Wide(text);
    replaced->byDefault(EM_SETSEL, WPARAM(from), LPARAM(to));
    replaced->byDefault(EM_REPLACESEL, TRUE, LPARAM(wide.c_str()));
}

void TForm::tipsLater() { PostMessageW(handle_, messages::Tips, 0, 0); }

inline TForm::Answer TForm::makeTips()
{
    if (tips_.made())
        return 0;
    tips_.make(handle_);
    for (TControl* control : controls_)
        if (auto* edit = dynamic_cast<TEdit*>(control); edit && !edit->description_.empty())
            tips_.describe(edit->handle_, edit->description_);
    return 0;
}

void TForm::showTip(TEdit& edit, const std::wstring& text) { tips_.showUnder(edit.handle_, text); }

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

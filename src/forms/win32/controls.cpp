// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT
// The controls: what every control shares (its window, subclassed, and
// what the port's files share of windows), the label and the button.

#include "forms.h"

#include "accessible.h"
#include "controls.h"
#include "messages.h"

#include <commctrl.h>
#include <oleacc.h>

#include <string>

std::wstring textOf(HWND window)
{
    std::wstring text(std::size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

namespace {

struct WantedFace {
    int height;
    bool found;
};

int CALLBACK findFace(const LOGFONTW*, const TEXTMETRICW* metrics, DWORD type, LPARAM wanted)
{
    auto& face = *reinterpret_cast<WantedFace*>(wanted);
    face.found = (type & RASTER_FONTTYPE) && metrics->tmHeight - metrics->tmInternalLeading == face.height;
    return !face.found;
}

// Whether MS Sans Serif has a raster face whose characters are `height`
// pixels tall: Windows' MS Sans Serif is a raster font of a few sizes,
// those of its font file for the system's DPI.
bool rasterFaceOf(int height)
{
    WantedFace wanted{height, false};
    LOGFONTW family{};
    family.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(family.lfFaceName, L"MS Sans Serif", LF_FACESIZE);
    const HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &family, findFace, LPARAM(&wanted), 0);
    ReleaseDC(nullptr, screen);
    return wanted.found;
}

}  // namespace

// Asked for a size the raster font has no face of, GDI gives a smaller face,
// or one scaled up by a whole multiple, blocky; its bold is the regular face
// thickened. There the form draws in Microsoft Sans Serif, the outline face
// of the same design, or where that is missing (Wine) in the outline face
// the system puts in its place.
HFONT formFont(int height)
{
    const bool raster = rasterFaceOf(height);
    return CreateFontW(-height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       raster ? OUT_DEFAULT_PRECIS : OUT_OUTLINE_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, raster ? L"MS Sans Serif" : L"Microsoft Sans Serif");
}

void outline(HDC dc, const RECT& outer, int width, forms::Colour colour)
{
    const HBRUSH brush = CreateSolidBrush(RGB(colour.red, colour.green, colour.blue));
    for (const RECT side : {RECT{outer.left, outer.top, outer.right, outer.top + width},
                            RECT{outer.left, outer.bottom - width, outer.right, outer.bottom},
                            RECT{outer.left, outer.top, outer.left + width, outer.bottom},
                            RECT{outer.right - width, outer.top, outer.right, outer.bottom}})
        FillRect(dc, &side, brush);
    DeleteObject(brush);
}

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
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS)
        form.redrawRing(window);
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

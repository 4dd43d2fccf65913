// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

// What the Windows port computes on its own, on the Windows runtime.

#include "accessible.h"
#include "forms.h"

#include <gtest/gtest.h>

#include <imm.h>
#include <oleacc.h>
#include <servprov.h>

#include <cwchar>
#include <string>
#include <vector>

TEST(TitleFor, TheExecutablesNameCutAtItsFirstDotInLowerCaseAfterTheFirst)
{
    const struct {
        const wchar_t* path;
        const char* title;
    } cases[] = {
        {L"C:\\Program Files\\Konvert\\KONVERT.EXE", "Konvert"},
        {L"C:\\bin\\konvert.exe", "konvert"},
        {L"D:\\a.b\\KonVert.tar.gz", "Konvert"},
        {L"Z:\\x/y\\\u010cUDO.EXE", "\u010cudo"},  // read as UTF-16: no code page garbles it
        {L"\u0160IFRA", "\u0160ifra"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TApplication::TitleFor(c.path), c.title) << Narrow(c.path);
}

TEST(Text, RoundTripsBetweenUtf8AndUtf16)
{
    for (const char* text : {"", "0", "\u221232768 \u2026 32767", "\U0001F600"})
        EXPECT_EQ(Narrow(Wide(text)), text);
}

namespace {

void pump()
{
    for (int round = 0; round < 5; ++round) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(10);
    }
}

// The edit's text and selection, as "text start-end".
std::wstring shown(HWND edit)
{
    wchar_t text[64] = {};
    GetWindowTextW(edit, text, 64);
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    return std::wstring(text) + L" " + std::to_wstring(start) + L"-" + std::to_wstring(end);
}

}  // namespace

// An input method's commit is one input: whole when every character passes
// the field's filter and none is a control character, otherwise nothing,
// the selection included; the
// composition never shows in the field, so a composition given up changes
// nothing either.
TEST(InputMethod, ACommitIsOneInput)
{
    int argc = 0;
    TApplication application(argc, nullptr);
    TForm form("Form1", {0, 0, 300, 120}, "form");
    TEdit edit(&form, "edit", {8, 8, 200, 24}, "12345");
    edit.OnKeyPress = [](TObject*, char32_t& key) {  // as the program's: digits, and Backspace for the key
        if ((key < U'0' || key > U'9') && key != U'\b')
            key = 0;
    };
    ShowWindow(form.Handle(), SW_SHOW);
    SetForegroundWindow(form.Handle());
    SetFocus(edit.Handle());
    pump();
    const HIMC context = ImmGetContext(edit.Handle());
    ASSERT_NE(context, nullptr);
    const struct {
        const wchar_t* composed;
        DWORD end;  // how the composition ends
        const wchar_t* after;
    } cases[] = {
        {L"\u00e9", CPS_COMPLETE, L"12345 1-4"},
        {L"7x", CPS_COMPLETE, L"12345 1-4"},
        {L"7", CPS_CANCEL, L"12345 1-4"},
        {L"1\b2", CPS_COMPLETE, L"12345 1-4"},  // a commit is text, never an edit
        {L"78", CPS_COMPLETE, L"1785 3-3"},
    };
    for (const auto& c : cases) {
        SetWindowTextW(edit.Handle(), L"12345");
        SendMessageW(edit.Handle(), EM_SETSEL, 1, 4);
        ImmSetCompositionStringW(context, SCS_SETSTR, const_cast<wchar_t*>(c.composed),
                                 DWORD(wcslen(c.composed) * sizeof(wchar_t)), nullptr, 0);
        pump();
        EXPECT_EQ(shown(edit.Handle()), L"12345 1-4") << Narrow(c.composed) << ": while composing";
        ImmNotifyIME(context, NI_COMPOSITIONSTR, c.end, 0);
        pump();
        EXPECT_EQ(shown(edit.Handle()), c.after) << Narrow(c.composed);
    }
    ImmReleaseContext(edit.Handle(), context);
}

namespace {

// The system's annotation service as far as the port uses it: it notes
// every annotation, and takes them, or refuses them as Wine does.
class Annotations final : public IAccPropServices {
public:
    struct Made {
        HWND window;
        LONG object;
        std::wstring what;  // "clear", "name=…", "role=…", "description=…"
    };
    std::vector<Made> made;
    HRESULT answer = S_OK;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IAccPropServices)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE SetHwndProp(HWND window, DWORD object, DWORD child, MSAAPROPID property, VARIANT value) override
    {
        return note(window, object, child, property, value.vt == VT_I4 ? std::to_wstring(value.lVal) : L"?");
    }
    HRESULT STDMETHODCALLTYPE SetHwndPropStr(HWND window, DWORD object, DWORD child, MSAAPROPID property, LPCWSTR text) override
    {
        return note(window, object, child, property, text);
    }
    HRESULT STDMETHODCALLTYPE ClearHwndProps(HWND window, DWORD object, DWORD child, const MSAAPROPID*, int) override
    {
        made.push_back({window, LONG(object), child == CHILDID_SELF ? L"clear" : L"clear a child"});
        return answer;
    }

    HRESULT STDMETHODCALLTYPE SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override
    {
        return E_UNEXPECTED;
    }
    HRESULT STDMETHODCALLTYPE ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override
    {
        return E_UNEXPECTED;
    }
    HRESULT STDMETHODCALLTYPE ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*, DWORD*) override
    {
        return E_UNEXPECTED;
    }
    HRESULT STDMETHODCALLTYPE SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override
    {
        return E_UNEXPECTED;
    }
    HRESULT STDMETHODCALLTYPE ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*, DWORD*) override { return E_UNEXPECTED; }

private:
    HRESULT note(HWND window, DWORD object, DWORD child, const MSAAPROPID& property, const std::wstring& value)
    {
        const wchar_t* name = IsEqualGUID(property, PROPID_ACC_NAME)          ? L"name="
                            : IsEqualGUID(property, PROPID_ACC_ROLE)          ? L"role="
                            : IsEqualGUID(property, PROPID_ACC_DESCRIPTION)   ? L"description="
                                                                              : L"other=";
        made.push_back({window, LONG(object), (child == CHILDID_SELF ? L"" : L"child ") + std::wstring(name) + value});
        return answer;
    }
};

std::vector<std::wstring> madeFor(const Annotations& annotations, HWND window, LONG object)
{
    std::vector<std::wstring> made;
    for (const auto& m : annotations.made)
        if (m.window == window && m.object == object)
            made.push_back(m.what);
    return made;
}

// Takes back an object handed out in answer to WM_GETOBJECT, so that it is
// released; false for no object.
bool handedOut(LRESULT answer, WPARAM wParam = 0)
{
    if (answer <= 0)
        return false;
    IAccessible* object = nullptr;
    if (SUCCEEDED(ObjectFromLresult(answer, IID_IAccessible, wParam, reinterpret_cast<void**>(&object))) && object)
        object->Release();
    return true;
}

constexpr LONG RefusalObject = 1;  // the edit's object for its refusal alert

struct AccessibleForm : ::testing::Test {
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { annotateThrough(nullptr); }

    int argc = 0;
    TApplication application{argc, nullptr};
};

// A form with a described field, where the system refuses annotations, as
// Wine's does.
struct RefusingAnnotations : AccessibleForm {
    void SetUp() override
    {
        AccessibleForm::SetUp();
        annotations.answer = E_NOTIMPL;
        annotateThrough(&annotations);
        field.Describe("Dekadni", "cijeli broj");
    }

    Annotations annotations;
    TForm form{"Form1", {0, 0, 300, 120}, "Konvert"};
    TEdit field{&form, "edDekadni", {8, 8, 200, 24}, "0"};
};

}  // namespace

// Where the system takes annotations, a client gets the system's own objects
// (UI Automation then serves the edits with its own support for them),
// annotated with what the program adds; the refusal alert, which the system
// has no object for, is the program's own. Annotations are made when a
// client first asks, made anew on each request, and cleared as the windows
// go.
TEST_F(AccessibleForm, TheSystemsObjectsAreAnnotated)
{
    Annotations annotations;
    annotateThrough(&annotations);
    HWND edit = nullptr, button = nullptr, window = nullptr;
    {
        TForm form("Form1", {0, 0, 300, 120}, "Konvert");
        TEdit field(&form, "edDekadni", {8, 8, 200, 24}, "0");
        field.Describe("Dekadni", "cijeli broj");
        TButton konvert(&form, "Button1", {8, 40, 75, 25}, "Konvert");
        edit = field.Handle();
        button = konvert.Handle();
        window = form.Handle();
        EXPECT_TRUE(annotations.made.empty()) << "nothing is annotated before a client asks";

        EXPECT_FALSE(handedOut(SendMessageW(edit, WM_GETOBJECT, 0, OBJID_CLIENT)));
        EXPECT_FALSE(handedOut(SendMessageW(button, WM_GETOBJECT, 0, OBJID_CLIENT)));
        EXPECT_FALSE(handedOut(SendMessageW(window, WM_GETOBJECT, 0, OBJID_WINDOW)));
        EXPECT_TRUE(handedOut(SendMessageW(edit, WM_GETOBJECT, 0, RefusalObject)));
        EXPECT_FALSE(handedOut(SendMessageW(edit, WM_GETOBJECT, 0, OBJID_WINDOW)));
        using Made = std::vector<std::wstring>;
        EXPECT_EQ(madeFor(annotations, edit, OBJID_CLIENT), (Made{L"clear", L"description=cijeli broj"}));
        EXPECT_EQ(madeFor(annotations, button, OBJID_CLIENT), (Made{L"clear", L"role=" + std::to_wstring(ROLE_SYSTEM_PUSHBUTTON)}));
        EXPECT_EQ(madeFor(annotations, window, OBJID_WINDOW), (Made{L"clear", L"name=Konvert"}));
        EXPECT_EQ(annotations.made.size(), 6u) << "nothing else, and nothing for the alert";

        // A description changed since is annotated on the next request.
        field.Describe("Dekadni", "broj");
        annotations.made.clear();
        EXPECT_FALSE(handedOut(SendMessageW(edit, WM_GETOBJECT, 0, OBJID_CLIENT)));
        EXPECT_EQ(madeFor(annotations, edit, OBJID_CLIENT), (Made{L"clear", L"description=broj"}));
        annotations.made.clear();
    }
    EXPECT_EQ(madeFor(annotations, edit, OBJID_CLIENT), std::vector<std::wstring>{L"clear"});
    EXPECT_EQ(madeFor(annotations, button, OBJID_CLIENT), std::vector<std::wstring>{L"clear"});
    EXPECT_EQ(madeFor(annotations, window, OBJID_WINDOW), std::vector<std::wstring>{L"clear"});
}

// Where the system refuses annotations (as Wine does), the program's own
// object answers, and the service is not asked again.
TEST_F(RefusingAnnotations, TheProgramsObjectAnswers)
{
    EXPECT_TRUE(handedOut(SendMessageW(field.Handle(), WM_GETOBJECT, 0, OBJID_CLIENT)));
    const size_t asked = annotations.made.size();
    EXPECT_TRUE(handedOut(SendMessageW(form.Handle(), WM_GETOBJECT, 0, OBJID_WINDOW)));
    EXPECT_EQ(annotations.made.size(), asked);
}

// The program's own object is one COM object: every interface it gives leads
// back to it, and a late-bound client reads its answers.
TEST_F(RefusingAnnotations, TheProgramsObjectKeepsOneIdentity)
{
    TButton konvert(&form, "Button1", {8, 40, 75, 25}, "Konvert");

    for (const HWND window : {field.Handle(), konvert.Handle()}) {
        IAccessible* object = nullptr;
        ASSERT_HRESULT_SUCCEEDED(AccessibleObjectFromWindow(window, DWORD(OBJID_CLIENT), IID_IAccessible,
                                                            reinterpret_cast<void**>(&object)));
        IUnknown* identity = nullptr;
        ASSERT_HRESULT_SUCCEEDED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
        const struct {
            const IID& iid;
            const char* name;
        } interfaces[] = {{IID_IDispatch, "IDispatch"},     {IID_IEnumVARIANT, "IEnumVARIANT"},
                          {IID_IOleWindow, "IOleWindow"}, {IID_IServiceProvider, "IServiceProvider"}};
        for (const auto& i : interfaces) {
            IUnknown* given = nullptr;
            if (FAILED(object->QueryInterface(i.iid, reinterpret_cast<void**>(&given))))
                continue;
            IUnknown* back = nullptr;
            EXPECT_HRESULT_SUCCEEDED(given->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back))) << i.name;
            EXPECT_EQ(back, identity) << i.name;
            IAccessible* accessible = nullptr;
            EXPECT_HRESULT_SUCCEEDED(given->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&accessible))) << i.name;
            EXPECT_EQ(static_cast<IUnknown*>(accessible), static_cast<IUnknown*>(object)) << i.name;
            if (back)
                back->Release();
            if (accessible)
                accessible->Release();
            given->Release();
        }
        // A copy of its enumeration is an object with the same answers.
        IEnumVARIANT* children = nullptr;
        if (SUCCEEDED(object->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&children)))) {
            IEnumVARIANT* copy = nullptr;
            IAccessible* copied = nullptr;
            if (SUCCEEDED(children->Clone(&copy)) && copy
                && SUCCEEDED(copy->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&copied)))) {
                VARIANT self{};
                self.vt = VT_I4;
                self.lVal = CHILDID_SELF;
                VARIANT role{};
                EXPECT_HRESULT_SUCCEEDED(copied->get_accRole(self, &role));
                EXPECT_EQ(role.lVal, window == field.Handle() ? ROLE_SYSTEM_TEXT : ROLE_SYSTEM_PUSHBUTTON);
                copied->Release();
            }
            if (copy)
                copy->Release();
            children->Release();
        }
        IOleWindow* ole = nullptr;
        HWND answered = nullptr;
        if (SUCCEEDED(object->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&ole)))) {
            ole->GetWindow(&answered);
            ole->Release();
            EXPECT_EQ(answered, window);
        }

        // Late bound, as scripts and some screen readers' helpers read it.
        const bool isEdit = window == field.Handle();
        OLECHAR name[] = L"accDescription";
        OLECHAR role[] = L"accRole";
        LPOLESTR names[] = {isEdit ? name : role};
        DISPID id = 0;
        ASSERT_HRESULT_SUCCEEDED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        DISPPARAMS parameters{&self, nullptr, 1, 0};
        VARIANT result;
        VariantInit(&result);
        ASSERT_HRESULT_SUCCEEDED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &parameters, &result,
                                                nullptr, nullptr));
        if (isEdit) {
            ASSERT_EQ(result.vt, VT_BSTR);
            EXPECT_EQ(std::wstring(result.bstrVal), L"cijeli broj");
        } else {
            ASSERT_EQ(result.vt, VT_I4);
            EXPECT_EQ(result.lVal, ROLE_SYSTEM_PUSHBUTTON);
        }
        VariantClear(&result);
        identity->Release();
        object->Release();
    }
}

namespace {

std::vector<std::pair<HWND, std::wstring>> notified;
std::vector<std::pair<HWND, LONG>> alerted;
bool notifiedWith = true;

bool noteNotification(HWND window, const std::wstring& text)
{
    notified.emplace_back(window, text);
    return notifiedWith;
}

void CALLBACK noteAlert(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG, DWORD, DWORD)
{
    alerted.emplace_back(window, object);
}

}  // namespace

// A refusal without a box is told to each kind of screen reader once: a UI
// Automation client by the notification, an MSAA client by the alert on the
// field's refusal object; the alert is raised whether the system took the
// notification or not (Wine 10 takes it, and no client was seen to get it).
TEST_F(AccessibleForm, ARefusalIsToldToEachKindOfScreenReader)
{
    notifyThrough(noteNotification);
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_SYSTEM_ALERT, nullptr, noteAlert,
                                               GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    TForm form("Form1", {0, 0, 300, 120}, "Konvert");
    TEdit field(&form, "edNeoDekadni", {8, 8, 200, 24}, "70000");
    field.Describe("Neoznacen dekadni", "0 … 65535");
    TEdit next(&form, "edBinarni", {8, 40, 200, 24}, "0");
    field.OnExit = [&](TObject*) {  // as the program's for a value that does not fit: no box
        field.SetFocus();
        field.SelectAll();
    };
    ShowWindow(form.Handle(), SW_SHOW);
    SetForegroundWindow(form.Handle());
    for (const bool taken : {true, false}) {
        notifiedWith = taken;
        SetFocus(field.Handle());
        pump();
        notified.clear();
        alerted.clear();
        SetFocus(next.Handle());
        pump();
        const std::wstring said = L"70000 does not fit: Neoznacen dekadni takes 0 \u2026 65535";
        EXPECT_EQ(GetFocus(), field.Handle()) << "the focus stays, taken=" << taken;
        EXPECT_EQ(notified, (std::vector<std::pair<HWND, std::wstring>>{{field.Handle(), said}})) << "taken=" << taken;
        EXPECT_EQ(alerted, (std::vector<std::pair<HWND, LONG>>{{field.Handle(), 1}})) << "taken=" << taken;
    }
    UnhookWinEvent(hook);
    notifyThrough(nullptr);
}

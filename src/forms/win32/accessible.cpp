// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#include "accessible.h"

#include "system_function.h"

#include <oleacc.h>

#include <utility>

namespace {

struct Ole {
    HRESULT(WINAPI* createStandard)(HWND, LONG, REFIID, void**);
    LRESULT(WINAPI* lresultFromObject)(REFIID, WPARAM, LPUNKNOWN);
    BSTR(WINAPI* allocate)(const OLECHAR*);
    bool ready;
};

// OLE for this thread, started once: the object is handed out through it,
// and calls from other processes come back through this thread's messages.
const Ole& ole()
{
    static const Ole loaded = [] {
        Ole ole{};
        ole.createStandard = systemFunction<decltype(ole.createStandard)>(L"oleacc.dll", "CreateStdAccessibleObject");
        ole.lresultFromObject = systemFunction<decltype(ole.lresultFromObject)>(L"oleacc.dll", "LresultFromObject");
        ole.allocate = systemFunction<decltype(ole.allocate)>(L"oleaut32.dll", "SysAllocString");
        const auto initialise = systemFunction<HRESULT(WINAPI*)(LPVOID, DWORD)>(L"ole32.dll", "CoInitializeEx");
        ole.ready = ole.createStandard && ole.lresultFromObject && ole.allocate && initialise
                 && SUCCEEDED(initialise(nullptr, COINIT_APARTMENTTHREADED));
        return ole;
    }();
    return loaded;
}

bool isSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The system's object with some answers of its own.
class Answering final : public IAccessible {
public:
    Answering(IAccessible* standard, AccessibleAnswers answers) : standard_(standard), answers_(std::move(answers)) {}
    Answering(const Answering&) = delete;
    Answering& operator=(const Answering&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        return standard_->QueryInterface(iid, object);  // IEnumVARIANT, IOleWindow: the system's
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return ULONG(left);
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override
    {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override
    {
        return standard_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                                     EXCEPINFO* exception, UINT* argument) override
    {
        return standard_->Invoke(id, iid, locale, flags, parameters, result, exception, argument);
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        if (!isSelf(child) || answers_.name.empty())
            return standard_->get_accName(child, name);
        return answer(answers_.name, name);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        if (!isSelf(child) || answers_.role == 0)
            return standard_->get_accRole(child, role);
        if (!role)
            return E_POINTER;
        role->vt = VT_I4;
        role->lVal = answers_.role;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        if (!isSelf(child) || answers_.description.empty())
            return standard_->get_accDescription(child, description);
        return answer(answers_.description, description);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        if (isSelf(child) && answers_.readOnly)
            return E_ACCESSDENIED;
        if (!isSelf(child) || !answers_.setValue)
            return standard_->put_accValue(child, value);
        return answers_.setValue(value ? std::wstring(value) : std::wstring()) ? S_OK : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return standard_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override
    {
        return standard_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override { return standard_->get_accValue(child, value); }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override { return standard_->get_accHelp(child, help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override
    {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override { return standard_->get_accSelection(children); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override { return standard_->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override
    {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override
    {
        return standard_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        if (!isSelf(child) || !answers_.defaultAction)
            return standard_->accDoDefaultAction(child);
        answers_.defaultAction();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return standard_->put_accName(child, name); }

private:
    ~Answering() { standard_->Release(); }

    static HRESULT answer(const std::wstring& text, BSTR* out)
    {
        if (!out)
            return E_POINTER;
        *out = ole().allocate(text.c_str());
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    LONG references_ = 1;
    IAccessible* standard_;
    AccessibleAnswers answers_;
};

}  // namespace

LRESULT accessibleObject(HWND window, WPARAM wParam, LPARAM lParam, const AccessibleAnswers& answers)
{
    if (LONG(lParam) != answers.object || !ole().ready)
        return 0;
    IAccessible* standard = nullptr;
    if (FAILED(ole().createStandard(window, answers.standard, IID_IAccessible, reinterpret_cast<void**>(&standard))) || !standard)
        return 0;
    auto* answering = new Answering(standard, answers);
    const LRESULT answer = ole().lresultFromObject(IID_IAccessible, wParam, answering);
    answering->Release();
    return answer > 0 ? answer : 0;
}

// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#include "accessible.h"

#include "system_function.h"

// The annotation service's identifiers are defined here, and the
// interfaces' taken from their declarations (__uuidof): the uuid library
// would bring its whole table of identifiers into the program.
#include <initguid.h>
#include <oleacc.h>
#include <servprov.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Gives assistive technology a window's accessible object with some answers replaced, and
// announces refusals to it. accessibleObject first tries to annotate the system's own object
// through the annotation service; where that does not apply or fails, it wraps the system's object
// in an Answering, which replies itself where it has an answer and forwards the rest. Annotations
// made are recorded so that accessibleGone can clear them for a window. raiseRefusal is a separate
// path, through UI Automation. The system functions are looked up at run time, on first use.
struct Ole {
    HRESULT(WINAPI* createStandard)(HWND, LONG, REFIID, void**);
    LRESULT(WINAPI* lresultFromObject)(REFIID, WPARAM, LPUNKNOWN);
    HRESULT(WINAPI* createInstance)(REFCLSID, LPUNKNOWN, DWORD, REFIID, void**);
    BSTR(WINAPI* allocate)(const OLECHAR*);
    HRESULT(WINAPI* loadTypeLibrary)(LPCOLESTR, REGKIND, ITypeLib**);
    HRESULT(WINAPI* dispatchIds)(ITypeInfo*, OLECHAR**, UINT, DISPID*);
    HRESULT(WINAPI* dispatch)(void*, ITypeInfo*, DISPID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*);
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
        ole.createInstance = systemFunction<decltype(ole.createInstance)>(L"ole32.dll", "CoCreateInstance");
        ole.allocate = systemFunction<decltype(ole.allocate)>(L"oleaut32.dll", "SysAllocString");
        ole.loadTypeLibrary = systemFunction<decltype(ole.loadTypeLibrary)>(L"oleaut32.dll", "LoadTypeLibEx");
        ole.dispatchIds = systemFunction<decltype(ole.dispatchIds)>(L"oleaut32.dll", "DispGetIDsOfNames");
        ole.dispatch = systemFunction<decltype(ole.dispatch)>(L"oleaut32.dll", "DispInvoke");
        const auto initialise = systemFunction<HRESULT(WINAPI*)(LPVOID, DWORD)>(L"ole32.dll", "CoInitializeEx");
        // The type library functions are left out of `ready`: without them only late-bound calls
        // go unanswered. CoInitializeEx also succeeds when the thread is already in a
        // single-threaded apartment, but fails in a multithreaded one, and then accessibleObject
        // returns 0.
        ole.ready = ole.createStandard && ole.lresultFromObject && ole.createInstance && ole.allocate && initialise
                 && SUCCEEDED(initialise(nullptr, COINIT_APARTMENTTHREADED));
        return ole;
    }();
    return loaded;
}

// IAccessible as late-bound clients call it: the interface's description
// in oleacc's type library, or null where it cannot be had.
ITypeInfo* accessibleType()
{
    // Looked up once, and the outcome is kept, a failure included. The reference is held for the
    // life of the program, so callers may use the pointer without releasing it.
    static ITypeInfo* const type = [] {
        ITypeLib* library = nullptr;
        ITypeInfo* dispatch = nullptr;
        ITypeInfo* type = nullptr;
        HREFTYPE reference = 0;
        if (!ole().loadTypeLibrary || !ole().dispatchIds || !ole().dispatch
            || FAILED(ole().loadTypeLibrary(L"oleacc.dll", REGKIND_NONE, &library)))
            return type;
        // A dual interface's description is its dispatch side; its vtable
        // side is what DispInvoke calls through.
        if (SUCCEEDED(library->GetTypeInfoOfGuid(__uuidof(IAccessible), &dispatch))) {
            // Index -1 asks a dual interface's dispatch description for its vtable counterpart. If
            // either call fails, `type` stays null and late-bound access is reported as not
            // implemented.
            if (SUCCEEDED(dispatch->GetRefTypeOfImplType(-1, &reference)))
                dispatch->GetRefTypeInfo(reference, &type);
            dispatch->Release();
        }
        // The type description holds a reference to its library, so `type` stays valid after this.
        library->Release();
        return type;
    }();
    return type;
}

// Only the object itself gets answers of the program's own. Any other child identifier, and a
// variant of another type, goes on to the system's object.
bool isSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The system's object with some answers of its own, as one COM object: every
// interface it hands out is its own, so that a client that goes from one to
// another (in-process, where nothing stands between) stays with these
// answers. IServiceProvider is not among them: the system's would lead to
// the system's object.
class Answering final : public IAccessible, public IEnumVARIANT, public IOleWindow {
public:
    // Takes over the caller's reference to `standard`, which the destructor releases; the caller
    // must not release it as well. The answers are held by value, so the object can outlive the
    // request that made it.
    Answering(HWND window, IAccessible* standard, AccessibleAnswers answers)
        : window_(window), standard_(standard), answers_(std::move(answers))
    {
        // Not every system object can enumerate its children. When this one cannot, `children_`
        // stays null and QueryInterface refuses IEnumVARIANT, which is why the enumeration methods
        // use the pointer without a test.
        IEnumVARIANT* children = nullptr;
        if (SUCCEEDED(standard_->QueryInterface(__uuidof(IEnumVARIANT), reinterpret_cast<void**>(&children))))
            children_ = children;
    }
    Answering(const Answering&) = delete;
    Answering& operator=(const Answering&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // IUnknown and IDispatch both lead to the IAccessible base. COM compares objects by their
        // IUnknown pointer, so it has to be the same one on every request. Each cast selects the
        // base whose vtable the client will call through; returning a plain `this` would not.
        if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IDispatch)) || IsEqualIID(iid, __uuidof(IAccessible)))
            *object = static_cast<IAccessible*>(this);
        else if (IsEqualIID(iid, __uuidof(IEnumVARIANT)) && children_)
            *object = static_cast<IEnumVARIANT*>(this);
        else if (IsEqualIID(iid, __uuidof(IOleWindow)))
            *object = static_cast<IOleWindow*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the member is gone once the object has deleted
        // itself.
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return ULONG(left);
    }

    // IDispatch: this object's own answers, through IAccessible's description.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = accessibleType() ? 1 : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override
    {
        if (!info)
            return E_POINTER;
        *info = nullptr;
        if (index != 0)
            return DISP_E_BADINDEX;
        if (!accessibleType())
            return E_NOTIMPL;
        *info = accessibleType();
        (*info)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        // The interface identifier is a reserved parameter in IDispatch and must be IID_NULL,
        // which is what an empty GUID equals.
        if (!IsEqualIID(iid, GUID{}))
            return DISP_E_UNKNOWNINTERFACE;
        if (!accessibleType())
            return E_NOTIMPL;
        // The function pointer needs no test here: accessibleType gives a description only when
        // all three type library functions were found.
        return ole().dispatchIds(accessibleType(), names, count, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                                     EXCEPINFO* exception, UINT* argument) override
    {
        if (!IsEqualIID(iid, GUID{}))
            return DISP_E_UNKNOWNINTERFACE;
        if (!accessibleType())
            return E_NOTIMPL;
        // DispInvoke calls through the vtable that the description lays out, so it must get the
        // IAccessible base and no other. The call then lands in the methods below, and late-bound
        // clients receive the same answers as those that call the interface directly.
        return ole().dispatch(static_cast<IAccessible*>(this), accessibleType(), id, flags, parameters, result, exception,
                              argument);
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        // An empty name means that the program has no answer, not that the name is empty, so the
        // system's own is given. Description follows the same rule, and a role of 0 likewise
        // leaves the system's role.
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
        // The order matters: a read-only object refuses before `setValue` is looked at, so a write
        // reaches neither the program nor the system's object. Without `setValue`, a writable
        // object leaves the write to the system.
        if (isSelf(child) && answers_.readOnly)
            return E_ACCESSDENIED;
        if (!isSelf(child) || !answers_.setValue)
            return standard_->put_accValue(child, value);
        // A null BSTR is a valid empty string in COM, so it is passed on as one. When the program
        // turns the value down, the client is told that its argument was invalid.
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
        // A default action of the program's replaces the system's altogether; it reports no
        // outcome, so the client is told of success once it returns.
        if (!isSelf(child) || !answers_.defaultAction)
            return standard_->accDoDefaultAction(child);
        answers_.defaultAction();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return standard_->put_accName(child, name); }

    // IEnumVARIANT: the system's children, from an object of the same
    // answers when cloned.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* children, ULONG* fetched) override
    {
        return children_->Next(count, children, fetched);
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override { return children_->Skip(count); }
    HRESULT STDMETHODCALLTYPE Reset() override { return children_->Reset(); }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override
    {
        if (!copy)
            return E_POINTER;
        *copy = nullptr;
        IEnumVARIANT* children = nullptr;
        IAccessible* standard = nullptr;
        // A clone must carry the same answers, so the system's enumerator is cloned first and its
        // copy asked for IAccessible, which the new object then wraps. The enumerator reference is
        // released at once, because the new object's constructor asks for its own.
        HRESULT result = children_->Clone(&children);
        if (SUCCEEDED(result) && children) {
            result = children->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&standard));
            children->Release();
        }
        if (FAILED(result) || !standard)
            return FAILED(result) ? result : E_FAIL;
        // The new object owns `standard` from here on. If it finds no enumerator, releasing its
        // only reference destroys it and `standard` with it, so nothing else is released on that
        // path.
        auto* clone = new Answering(window_, standard, answers_);
        if (!clone->children_) {
            clone->Release();
            return E_FAIL;
        }
        *copy = clone;
        return S_OK;
    }

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override
    {
        if (!window)
            return E_POINTER;
        *window = window_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

private:
    // Private, so that the object can end only through Release, and cannot be put on the stack or
    // deleted while a client still holds it.
    ~Answering()
    {
        if (children_)
            children_->Release();
        standard_->Release();
    }

    // Gives the client a string that it owns and frees, as COM expects of an output BSTR. Null
    // from the allocation means that memory ran out, since the text passed in is never a null
    // pointer.
    static HRESULT answer(const std::wstring& text, BSTR* out)
    {
        if (!out)
            return E_POINTER;
        *out = ole().allocate(text.c_str());
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    // Starts at 1 for whoever creates the object, who must either release that reference or hand
    // it on.
    LONG references_ = 1;
    HWND window_;
    IAccessible* standard_;
    IEnumVARIANT* children_ = nullptr;
    AccessibleAnswers answers_;
};

// The annotations this thread made, and where it makes them.
struct Annotations {
    IAccPropServices* service = nullptr;
    // Once set, annotate gives up at once and every later request is served by an Answering, until
    // annotateThrough starts afresh.
    bool refused = false;  // the system's service does not annotate
    std::vector<std::pair<HWND, LONG>> made;
};

Annotations& annotations()
{
    static Annotations annotations;
    return annotations;
}

// All the properties that annotate may set. A property added there has to be added here too, or it
// would survive the clearing after a failure and in accessibleGone.
const MSAAPROPID annotated[] = {PROPID_ACC_NAME, PROPID_ACC_ROLE, PROPID_ACC_DESCRIPTION};

// The system's object of `window` annotated with `answers`; false where the
// system takes no annotations, which is then remembered.
bool annotate(HWND window, const AccessibleAnswers& answers)
{
    Annotations& made = annotations();
    if (made.refused)
        return false;
    // The service is created on the first request and kept for later ones. Failing to create it
    // counts as a lasting refusal, so the attempt is not repeated each time a client asks.
    if (!made.service
        && FAILED(ole().createInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                       reinterpret_cast<void**>(&made.service)))) {
        made.service = nullptr;
        made.refused = true;
        return false;
    }
    IAccPropServices& service = *made.service;
    const auto object = DWORD(answers.object);
    // Made anew on every request, and what is empty now is the system's
    // again; nothing is cleared that is set again, so that a client never
    // finds an annotation gone meanwhile.
    VARIANT role{};
    role.vt = VT_I4;
    role.lVal = answers.role;
    std::vector<MSAAPROPID> empty;
    for (const auto& [property, set] : {std::pair{PROPID_ACC_NAME, !answers.name.empty()},
                                        std::pair{PROPID_ACC_ROLE, answers.role != 0},
                                        std::pair{PROPID_ACC_DESCRIPTION, !answers.description.empty()}})
        if (!set)
            empty.push_back(property);
    // With a name but no role or description, the role and description are cleared and then only
    // the name is set. Clearing is skipped when nothing is empty, and each later step runs only if
    // those before it succeeded.
    HRESULT result = empty.empty() ? S_OK : service.ClearHwndProps(window, object, CHILDID_SELF, empty.data(), int(empty.size()));
    if (SUCCEEDED(result) && !answers.name.empty())
        result = service.SetHwndPropStr(window, object, CHILDID_SELF, PROPID_ACC_NAME, answers.name.c_str());
    if (SUCCEEDED(result) && answers.role != 0)
        result = service.SetHwndProp(window, object, CHILDID_SELF, PROPID_ACC_ROLE, role);
    if (SUCCEEDED(result) && !answers.description.empty())
        result = service.SetHwndPropStr(window, object, CHILDID_SELF, PROPID_ACC_DESCRIPTION, answers.description.c_str());
    if (FAILED(result)) {
        // A failure part of the way would leave some properties annotated, so all are cleared
        // before the caller falls back to an Answering. Only E_NOTIMPL is remembered as a refusal;
        // after any other failure the next request tries again.
        service.ClearHwndProps(window, object, CHILDID_SELF, annotated, int(std::size(annotated)));
        made.refused = result == E_NOTIMPL;
        return false;
    }
    // A client may ask many times, but a window and object pair is recorded once, so the list does
    // not grow with the requests.
    const std::pair<HWND, LONG> key{window, answers.object};
    if (std::find(made.made.begin(), made.made.end(), key) == made.made.end())
        made.made.push_back(key);
    return true;
}

}  // namespace

LRESULT accessibleObject(HWND window, WPARAM wParam, LPARAM lParam, const AccessibleAnswers& answers)
{
    // Only the low 32 bits of `lParam` are compared, because object identifiers are 32-bit and may
    // be negative, and a 64-bit `lParam` need not carry the sign. Any other object gets 0, as does
    // a system without the functions needed.
    if (LONG(lParam) != answers.object || !ole().ready)
        return 0;
    // An annotation belongs to the object it is set on, so this way is open only when the object
    // asked for is also the one that the system's answers come from. It carries name, role and
    // description; `readOnly`, `setValue` and `defaultAction` act only through an Answering.
    if (answers.object == answers.standard && annotate(window, answers))
        return 0;  // the system answers, annotated
    IAccessible* standard = nullptr;
    if (FAILED(ole().createStandard(window, answers.standard, __uuidof(IAccessible), reinterpret_cast<void**>(&standard))) || !standard)
        return 0;
    auto* answering = new Answering(window, standard, answers);
    // The result encodes a reference for the client, which is held apart from this function's own.
    // Releasing ours afterwards leaves the object to the client; if no result could be made, it
    // destroys the object and the system's object inside it.
    const LRESULT answer = ole().lresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(answering));
    answering->Release();
    // LresultFromObject reports failure as a negative error code, which must not be returned as
    // though it named an object.
    return answer > 0 ? answer : 0;
}

void accessibleGone(HWND window)
{
    Annotations& made = annotations();
    for (auto key = made.made.begin(); key != made.made.end();) {
        if (key->first == window) {
            // A recorded pair implies a service, since annotate records only after using one and
            // annotateThrough empties the list when it changes the service. Clearing matters
            // because a window handle can be used again for another window.
            made.service->ClearHwndProps(window, DWORD(key->second), CHILDID_SELF, annotated, int(std::size(annotated)));
            key = made.made.erase(key);
        } else {
            // Advanced only here: erase has already given the iterator of the next entry.
            ++key;
        }
    }
}

void annotateThrough(IAccPropServices* service)
{
    Annotations& made = annotations();
    // The new reference is taken before the old one is dropped, so passing the service already in
    // use does not destroy it in between.
    if (service)
        service->AddRef();
    if (made.service)
        made.service->Release();
    // The refusal and the list belong to the former service and are dropped with it; annotations
    // made through that service are not cleared here. With null, the next request creates the
    // system's service again.
    made = Annotations{service, false, {}};
}

namespace {

// While this is set, notifications go to it and the system is not called; null restores the
// system's way.
bool (*notificationSink)(HWND, const Notification&) = nullptr;

// The values of UI Automation's NotificationKind and NotificationProcessing
// that the program raises, as Windows documents them.
constexpr int ActionAborted = 3;        // an action the user took was refused
constexpr int ImportantMostRecent = 1;  // read now, the newest in place of the rest

bool raiseNotification(HWND window, const Notification& notification)
{
    if (notificationSink)
        return notificationSink(window, notification);
    // Loaded only when wanted: OLE and UI Automation would cost the start.
    using HostProvider = HRESULT(WINAPI*)(HWND, IUnknown**);
    using Notify = HRESULT(WINAPI*)(IUnknown*, int, int, BSTR, BSTR);
    using Allocate = BSTR(WINAPI*)(const OLECHAR*);
    using Free = void(WINAPI*)(BSTR);
    // Each function is looked up once and the result kept, even when it is null. A Windows without
    // UI Automation notifications therefore just makes this return false.
    static const auto hostProvider = systemFunction<HostProvider>(L"uiautomationcore.dll", "UiaHostProviderFromHwnd");
    static const auto notify = systemFunction<Notify>(L"uiautomationcore.dll", "UiaRaiseNotificationEvent");
    static const auto allocate = systemFunction<Allocate>(L"oleaut32.dll", "SysAllocString");
    static const auto free = systemFunction<Free>(L"oleaut32.dll", "SysFreeString");
    if (!hostProvider || !notify || !allocate || !free)
        return false;
    IUnknown* provider = nullptr;
    if (FAILED(hostProvider(window, &provider)) || !provider)
        return false;
    const BSTR said = allocate(notification.text.c_str());
    const BSTR activity = allocate(notification.activity.c_str());
    // The text to be read comes before the activity identifier; both are plain BSTRs, so swapping
    // them would compile. The strings and the provider stay ours and are released after the call,
    // whatever its result.
    const HRESULT told = notify(provider, notification.kind, notification.processing, said, activity);
    free(activity);
    free(said);
    provider->Release();
    return SUCCEEDED(told);
}

}  // namespace

void notifyThrough(bool (*sink)(HWND window, const Notification& notification)) { notificationSink = sink; }

bool raiseRefusal(HWND window, const std::wstring& text)
{
    // The activity name is the same for every refusal, so a client can tell that they belong
    // together, and the processing value lets a newer one take the place of those still waiting to
    // be read.
    return raiseNotification(window, {ActionAborted, ImportantMostRecent, text, L"refusal"});
}

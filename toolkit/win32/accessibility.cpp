// Names for assistive technology on Win32: each labelled control's name is set through the
// system's annotation service, and so are a grid's roles and the sentences a screen reader is
// to speak. Where the system lacks the service the game plays on unnamed. A control that another
// covers answers for itself that it is not showing.
//
// The service and the system's accessible objects come in COM libraries (ole32, oleacc) that
// take longer to load than the rest of the start, so the program does not import them: they are
// loaded when first needed, and the names wait for them (PublishAccessibleNames).
#include <oleacc.h>

#include <algorithm>

#include "toolkit/win32/backend.h"

namespace tk {

using namespace detail;

namespace {

// The functions of those libraries that the game calls, with their documented prototypes.
using CoInitializeExCall = HRESULT(WINAPI*)(void*, DWORD);
using CoCreateInstanceCall = HRESULT(WINAPI*)(REFCLSID, IUnknown*, DWORD, REFIID, void**);
using CreateStdAccessibleObjectCall = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using LresultFromObjectCall = LRESULT(WINAPI*)(REFIID, WPARAM, IUnknown*);

struct ComCalls {
    CoInitializeExCall coInitializeEx = nullptr;
    CoCreateInstanceCall coCreateInstance = nullptr;
    CreateStdAccessibleObjectCall createStdAccessibleObject = nullptr;
    LresultFromObjectCall lresultFromObject = nullptr;
};

const ComCalls& Com() {
    static const ComCalls calls = [] {
        HMODULE com = LoadSystemLibrary(L"ole32.dll");
        HMODULE accessibility = LoadSystemLibrary(L"oleacc.dll");
        return ComCalls{
            .coInitializeEx = LookUp<CoInitializeExCall>(com, "CoInitializeEx"),
            .coCreateInstance = LookUp<CoCreateInstanceCall>(com, "CoCreateInstance"),
            .createStdAccessibleObject =
                LookUp<CreateStdAccessibleObjectCall>(accessibility, "CreateStdAccessibleObject"),
            .lresultFromObject = LookUp<LresultFromObjectCall>(accessibility, "LresultFromObject"),
        };
    }();
    return calls;
}

enum class Service { kUntried, kMissing, kReady };
Service state = Service::kUntried;
IAccPropServices* services = nullptr;

IAccPropServices* Services() {
    if (state == Service::kUntried) {
        state = Service::kMissing;
        const ComCalls& com = Com();
        if (com.coInitializeEx != nullptr && com.coCreateInstance != nullptr &&
            SUCCEEDED(com.coInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) &&
            SUCCEEDED(com.coCreateInstance(kAccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER,
                                           kAccPropServicesInterface,
                                           reinterpret_cast<void**>(&services)))) {
            state = Service::kReady;
        }
    }
    return state == Service::kReady ? services : nullptr;
}

void Forget() {
    if (services != nullptr) {
        services->Release();
        services = nullptr;
    }
    state = Service::kMissing;
}

// A name, or a role, that the service is to give one window.
struct Annotation {
    HWND hwnd = nullptr;
    bool isRole = false;
    std::wstring name;
    long role = 0;
};

// What was given before the names were published, the last of each kind per window only.
bool published = false;
std::vector<Annotation> waiting;

void Apply(const Annotation& annotation) {
    IAccPropServices* service = Services();
    if (service == nullptr) {
        return;
    }
    HRESULT result = S_OK;
    if (annotation.isRole) {
        VARIANT value{};
        value.vt = VT_I4;
        value.lVal = annotation.role;
        result = service->SetHwndProp(annotation.hwnd, static_cast<DWORD>(OBJID_CLIENT),
                                      CHILDID_SELF, PROPID_ACC_ROLE, value);
    } else {
        result = service->SetHwndPropStr(annotation.hwnd, static_cast<DWORD>(OBJID_CLIENT),
                                         CHILDID_SELF, PROPID_ACC_NAME, annotation.name.c_str());
    }
    if (FAILED(result)) {
        // A service that cannot name windows (Wine's, say) will not learn on the next call.
        Forget();
    }
}

void Annotate(Annotation annotation) {
    if (annotation.hwnd == nullptr) {
        return;
    }
    if (published) {
        Apply(annotation);
        return;
    }
    const auto same = std::find_if(waiting.begin(), waiting.end(), [&](const Annotation& other) {
        return other.hwnd == annotation.hwnd && other.isRole == annotation.isRole;
    });
    if (same != waiting.end()) {
        *same = std::move(annotation);
    } else {
        waiting.push_back(std::move(annotation));
    }
}

void Announce(HWND hwnd, const std::wstring& name) {
    Annotate(Annotation{.hwnd = hwnd, .name = name});
}

void SetRole(HWND hwnd, long role) {
    Annotate(Annotation{.hwnd = hwnd, .isRole = true, .role = role});
}

// A control that a visible sibling above it hides completely is not showing, whatever its own
// style says. Every control here paints all of its area, so any such sibling hides it.
bool IsCovered(HWND hwnd) {
    RECT own{};
    if (GetWindowRect(hwnd, &own) == FALSE) {
        return false;
    }
    for (HWND above = GetWindow(hwnd, GW_HWNDPREV); above != nullptr;
         above = GetWindow(above, GW_HWNDPREV)) {
        RECT area{};
        if (HasShownStyle(above) && GetWindowRect(above, &area) != FALSE && area.left <= own.left &&
            area.top <= own.top && area.right >= own.right && area.bottom >= own.bottom) {
            return true;
        }
    }
    return false;
}

// The system's own accessible object for a covered control, in all but its state: that says it
// is neither visible nor on the screen, so a screen reader leaves the control out.
class CoveredAccessible final : public IAccessible {
  public:
    explicit CoveredAccessible(IAccessible* standard) : standard(standard) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IDispatch)) ||
            IsEqualIID(iid, __uuidof(IAccessible))) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        // The window behind the object, and the like, come from the system's own.
        return standard->QueryInterface(iid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = InterlockedDecrement(&references);
        if (left == 0) {
            standard->Release();
            delete this;
        }
        return left;
    }

    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        const HRESULT result = standard->get_accState(child, state);
        if (SUCCEEDED(result) && state->vt == VT_I4) {
            state->lVal |= STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
        }
        return result;
    }

    // Everything else as the system answers it.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return standard->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return standard->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return standard->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argument) override {
        return standard->Invoke(id, iid, locale, flags, params, result, exception, argument);
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return standard->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        return standard->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return standard->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return standard->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return standard->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return standard->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return standard->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return standard->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return standard->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return standard->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return standard->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return standard->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return standard->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return standard->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        return standard->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return standard->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
        return standard->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return standard->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return standard->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return standard->put_accValue(child, value);
    }

  private:
    IAccessible* const standard;
    LONG references = 1;
};

}  // namespace

void detail::PublishAccessibleNames() {
    if (published) {
        return;
    }
    published = true;
    for (const Annotation& annotation : waiting) {
        // A window closed in the meantime has nothing left to name.
        if (IsWindow(annotation.hwnd) != FALSE) {
            Apply(annotation);
        }
    }
    waiting = {};
}

LRESULT detail::AnswerIfCovered(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // The object id comes as a 32-bit value, however wide lParam is.
    const auto object = static_cast<LONG>(static_cast<DWORD>(lParam));
    if ((object != OBJID_CLIENT && object != OBJID_WINDOW) || !IsCovered(hwnd)) {
        return 0;
    }
    const ComCalls& com = Com();
    IAccessible* standard = nullptr;
    if (com.createStdAccessibleObject == nullptr || com.lresultFromObject == nullptr ||
        FAILED(com.createStdAccessibleObject(hwnd, object, __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&standard)))) {
        return 0;
    }
    auto* covered = new CoveredAccessible(standard);
    const LRESULT answer = com.lresultFromObject(__uuidof(IAccessible), wParam, covered);
    covered->Release();
    // A failure comes back as a negative error code; the system's own answer is better than none.
    return answer > 0 ? answer : 0;
}

void detail::ReleaseAccessibility() {
    Forget();
    published = true;
    waiting = {};
}

void detail::NameLabel(ControlRef label, std::string_view name) {
    Announce(HandleOf(label), Widen(name));
}

void detail::NameControl(ControlRef ref, std::string_view name) {
    Announce(HandleOf(ref), Widen(name));
}

// The window's client area is the grid here: it holds the focus, as the board's window does,
// and its cells are the controls given.
void SetAccessibleGrid(ControlRef window, std::string_view name, std::span<const ControlRef> cells,
                       int /*columns*/) {
    HWND hwnd = HandleOf(ControlRef{window.window, 0});
    SetRole(hwnd, ROLE_SYSTEM_TABLE);
    Announce(hwnd, Widen(name));
    for (ControlRef cell : cells) {
        SetRole(HandleOf(cell), ROLE_SYSTEM_CELL);
    }
}

// NVDA and Narrator speak a new name of the focused object, told by a name-change event.
void Announce(ControlRef window, std::string_view sentence) {
    HWND hwnd = HandleOf(ControlRef{window.window, 0});
    Announce(hwnd, Widen(sentence));
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace tk

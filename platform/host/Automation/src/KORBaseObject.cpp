// The automation object base: one identity for the component model and IDispatch, the standard members, and
// the call hooks of automation interface adapters.
#include "KORBaseObject.h"

#include "KORAutomationApplication.h"
#include "KORAutomationText.h"

#include "WinSafeArray.h"

#include <map>

// Gives automation objects their shared behaviour: IDispatch beside the component identity, the
// members Application, Parent, Name and GetItem, and an optional set of members over a parameter
// list. The members are lambdas that call the object's own methods and turn failed results into
// KORAutomationError. Helpers convert objects and arrays to and from variants. The call hooks keep
// one process-wide depth and observer list, so BeforeCall and AfterCall must come in pairs.
KORImplementInterface(KORVABase, "{6A1E2C40-5B7D-4F0E-9C31-8D2A7E4B1F60}", KORBaseUnknown, "KORAutomation")
KORImplementClass(KORBaseObject, KORImplementation, KORBaseUnknown, KORNullLateType, "KORAutomation")

namespace {

// Member ids of the base, above those derived objects number from 1.
constexpr DISPID kApplicationId = 0x60020000;
constexpr DISPID kParentId = 0x60020001;
constexpr DISPID kNameId = 0x60020002;
constexpr DISPID kGetItemId = 0x60020003;

struct HookState {
  int depth = 0;
  int next = 1;
  std::map<int, KORAutomationCallHooks::Observer> observers;
};
// Built on first use, so a hook called while other static objects are being set up finds it ready.
HookState& Hooks() {
  static HookState state;
  return state;
}

void Notify(const KORBaseUnknown* object, int methodIndex, bool before) {
  // Copied: an observer may remove itself while it is told.
  const auto observers = Hooks().observers;
  // The map is ordered by number, so observers are told in the order they were added.
  for (const auto& [number, observer] : observers) observer(object, methodIndex, before);
}

// The result of a member answering an object with a reference for the caller.
KORVariant ObjectResult(HRESULT hr, KORVABase* object, const char* what) {
  // The reference is taken over before the result is tested, so it is released on the throwing
  // path too.
  KORVABase_var held;
  held.Attach(object);
  if (FAILED(hr)) throw KORAutomationError(hr, KORUnicodeString::FromUTF8(what).Std());
  return KORDispatchValue(held.get());
}

}  // namespace

void KORAutomationCallHooks::BeforeCall(const KORBaseUnknown* object, int methodIndex) {
  // Raised before the observers are told and lowered after they are told in AfterCall, so Depth()
  // counts the current call in both notices: 1 for an outermost call, 2 for one made inside it.
  ++Hooks().depth;
  Notify(object, methodIndex, true);
}

void KORAutomationCallHooks::AfterCall(const KORBaseUnknown* object, int methodIndex) {
  Notify(object, methodIndex, false);
  --Hooks().depth;
}

int KORAutomationCallHooks::Depth() { return Hooks().depth; }

int KORAutomationCallHooks::AddObserver(Observer observer) {
  // Numbers rise from 1 and are not reused, so an old number cannot remove a later observer.
  const int number = Hooks().next++;
  Hooks().observers.emplace(number, std::move(observer));
  return number;
}

void KORAutomationCallHooks::RemoveObserver(int number) { Hooks().observers.erase(number); }

KORVariant KORDispatchValue(KORBaseUnknown* object) {
  // No object is a valid answer: the script gets an empty variant, not an error.
  if (!object) return KORVariant();
  void* dispatch = nullptr;
  if (FAILED(object->QueryInterface(IID_IDispatch, &dispatch)) || !dispatch)
    throw KORAutomationError(E_NOINTERFACE, u"the object offers no automation interface");
  // Takes over the reference QueryInterface added, and releases it on return.
  KORComPtr<IDispatch> held;
  held.Attach(static_cast<IDispatch*>(dispatch));
  return KORVariant(held.Get());
}

KORVariant KORMakeVariantArray(const std::vector<KORVariant>& values) {
  KORSafeArray array(SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(values.size())));
  if (!array) throw KORAutomationError(E_OUTOFMEMORY);
  for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) {
    // SafeArrayPutElement stores a copy, so this one can go at the end of each round.
    KORVariant element(values[i]);
    if (HRESULT hr = SafeArrayPutElement(array.Get(), &i, static_cast<VARIANT*>(&element)); FAILED(hr))
      throw KORAutomationError(hr);
  }
  return KORVariant::Array(array.Detach(), VT_VARIANT);
}

std::vector<KORVariant> KORReadVariantArray(const VARIANT& value) {
  // A variant by reference holds the address of the array pointer, hence the extra step.
  SAFEARRAY* array = (value.vt & VT_ARRAY) ? ((value.vt & VT_BYREF) ? *value.pparray : value.parray) : nullptr;
  LONG lower = 0, upper = -1;
  VARTYPE type = VT_EMPTY;
  if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
      FAILED(SafeArrayGetUBound(array, 1, &upper)) || FAILED(SafeArrayGetVartype(array, &type)))
    throw KORAutomationError(DISP_E_TYPEMISMATCH, u"an array of one dimension is expected");
  std::vector<KORVariant> values;
  // The array's own bounds are used: bounds 1 to 3 fill values 0 to 2, and an empty array with
  // bounds 0 to -1 gives no values.
  for (LONG i = lower; i <= upper; ++i) {
    VARIANT raw;
    VariantInit(&raw);
    // Elements land where the variant keeps a value of their type; a variant element is a variant itself.
    HRESULT hr = type == VT_VARIANT ? SafeArrayGetElement(array, &i, &raw) : SafeArrayGetElement(array, &i, &raw.llVal);
    if (FAILED(hr)) throw KORAutomationError(hr);
    // For a plain element type only the data was written, so the variant still needs its type
    // before it is handed over.
    if (type != VT_VARIANT) raw.vt = type;
    // SafeArrayGetElement made a copy that the caller must free; the new value takes it over.
    values.emplace_back().Attach(raw);
  }
  return values;
}

KORBaseObject::KORBaseObject(KORUnicodeString name, KORVABase* parent)
    : KORDispatchObject(name.Std()), _name(std::move(name)), _parent(parent) {
  AddGetter(u"Application", kApplicationId, [this](const KORDispatchArgs&) {
    KORVABase* application = nullptr;
    const HRESULT hr = get_Application(&application);
    return ObjectResult(hr, application, "no application");
  });
  AddGetter(u"Parent", kParentId, [this](const KORDispatchArgs&) {
    KORVABase* parent = nullptr;
    const HRESULT hr = get_Parent(&parent);
    return ObjectResult(hr, parent, "no parent");
  });
  AddGetter(u"Name", kNameId, [this](const KORDispatchArgs&) {
    KORBstr name;
    Check(get_Name(name.Out()), "the name cannot be read");
    return KORVariant(name);
  });
  // Shares its id with the getter, so scripts see one property that can be read and written.
  AddSetter(u"Name", kNameId, [this](const KORDispatchArgs& args) {
    KORBstr name = args.Bstr(0);
    Check(put_Name(name.Get()), "the name cannot be changed");
    return KORVariant();
  });
  AddMethod(u"GetItem", kGetItemId, 1, 1, [this](const KORDispatchArgs& args) {
    KORBstr name = args.Bstr(0);
    KORComPtr<IDispatch> item;
    const HRESULT hr = GetItem(name.Get(), item.Out());
    Check(hr, "no automation object is known as \"" + KORUnicodeString::BuildFromBSTR(name.Get()).ToUTF8() + "\"");
    return KORVariant(item.Get());
  });
}

KORBaseObject::~KORBaseObject() = default;

HRESULT KORBaseObject::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IDispatch)) {
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  return KORBaseUnknown::QueryInterface(iid, out);
}

HRESULT KORBaseObject::get_Application(KORVABase** out) {
  if (!out) return E_POINTER;
  KORVABase* application = KORAutomationApplication::Get();
  application->AddRef();
  *out = application;
  return S_OK;
}

HRESULT KORBaseObject::get_Parent(KORVABase** out) {
  if (!out) return E_POINTER;
  // An object made without a parent answers the application.
  if (!_parent) return get_Application(out);
  _parent->AddRef();
  *out = _parent.get();
  return S_OK;
}

HRESULT KORBaseObject::get_Name(BSTR* out) {
  if (!out) return E_POINTER;
  *out = _name.ConvertToBSTR();
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT KORBaseObject::put_Name(BSTR name) {
  _name = KORUnicodeString::BuildFromBSTR(name);
  return S_OK;
}

HRESULT KORBaseObject::GetItem(BSTR name, IDispatch** out) {
  // The application looks the name up, whichever object the script asked.
  return KORAutomationApplication::Get()->GetItem(name, out);
}

void KORBaseObject::Check(HRESULT code, const std::string& description) {
  if (FAILED(code)) throw KORAutomationError(code, KORUnicodeString::FromUTF8(description).Std());
}

void KORBaseObject::AddNamedValueMembers(const std::u16string& plural, const std::u16string& singular, DISPID firstId,
                                         std::function<KORParameterList&()> list) {
  // Takes three ids in a row: with Parameters, Parameter and 10, the array of names is 10, the
  // lookup Parameter is 11 and SetParameter is 12. The list is fetched anew at each call, so the
  // function must stay usable as long as this object's members are.
  AddGetter(plural, firstId, [list](const KORDispatchArgs&) {
    std::vector<KORVariant> names;
    for (const KORParameter& parameter : list().All()) names.emplace_back(KORUnicodeString::FromUTF8(parameter.name).Std());
    return KORMakeVariantArray(names);
  });
  AddMethod(singular, firstId + 1, 1, 1, [list](const KORDispatchArgs& args) {
    const KORParameter* parameter = list().Find(KORUnicodeString(args.String(0)).ToUTF8());
    // An unknown name answers an empty variant, so a script can test for it without an error.
    return parameter ? KORVariant(KORUnicodeString::FromUTF8(parameter->value).Std()) : KORVariant();
  });
  AddMethod(u"Set" + singular, firstId + 2, 2, 3, [list, singular](const KORDispatchArgs& args) {
    const std::string name = KORUnicodeString(args.String(0)).ToUTF8();
    const std::string value = KORUnicodeString(args.String(1)).ToUTF8();
    KORParameterList& values = list();
    const std::string what = KORUnicodeString(singular).ToUTF8() + " \"" + kor_automation::Shown(name) + "\"";
    if (values.Find(name)) {
      // A known name keeps its type; a third argument has no effect here.
      const HRESULT hr = values.SetValue(name, value);
      // CheckSet throws on every failure, so other codes are kept from it and get the message of
      // the Check below.
      if (hr == E_INVALIDARG) kor_automation::CheckSet(hr, what, {value});
      Check(hr, "cannot change " + name);
    } else {
      KORParameter parameter;
      parameter.name = name;
      parameter.value = value;
      if (!args.IsMissing(2)) parameter.type = KORUnicodeString(args.String(2)).ToUTF8();
      // Kept aside because the parameter is moved into the list before the error check needs its
      // type.
      const std::string type = parameter.type;
      const HRESULT hr = values.Add(std::move(parameter));
      // When the document can hold all three texts, S_OK is passed so that CheckSet stays silent
      // and Check reports the failure. Otherwise CheckSet gets the real result and names the
      // character that was refused.
      kor_automation::CheckSet(KORDocCanHold(name) && KORDocCanHold(value) && KORDocCanHold(type) ? S_OK : hr, what,
                               {name, value, type});
      Check(hr, "cannot add " + name);
    }
    return KORVariant();
  });
}

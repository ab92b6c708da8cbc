// The table-driven IDispatch: name look-up, argument order, property puts and the mapping of C++ failures to
// automation statuses and exception records.
#include "WinDispatchObject.h"

#include "WinDetail.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace kor::win::detail;

// ---- KORDispatchArgs ----

bool KORDispatchArgs::IsMissing(std::size_t i) const {
  // An argument is missing both when the call was too short and when the caller passed the
  // VT_ERROR placeholder in its place.
  return i >= _values.size() || (_values[i].vt == VT_ERROR && _values[i].scode == DISP_E_PARAMNOTFOUND);
}

// Common path of the typed readers. An absent index or a failed conversion leaves as
// KORDispatchArgumentError with the index in natural order, which Invoke turns into the caller's
// reversed position.
template <class F>
auto KORDispatchArgs::Read(std::size_t i, F read) const -> decltype(read(std::declval<const KORVariant&>())) {
  if (i >= _values.size()) throw KORDispatchArgumentError{i, DISP_E_PARAMNOTFOUND};
  try {
    return read(_values[i]);
  } catch (const KORAutomationError& e) {
    throw KORDispatchArgumentError{i, e.Code()};
  }
}

SHORT KORDispatchArgs::Short(std::size_t i) const { return Read(i, [](const KORVariant& v) { return v.ToShort(); }); }
LONG KORDispatchArgs::Long(std::size_t i) const { return Read(i, [](const KORVariant& v) { return v.ToLong(); }); }
double KORDispatchArgs::Double(std::size_t i) const {
  return Read(i, [](const KORVariant& v) { return v.ToDouble(); });
}
bool KORDispatchArgs::Bool(std::size_t i) const { return Read(i, [](const KORVariant& v) { return v.ToBool(); }); }
std::u16string KORDispatchArgs::String(std::size_t i) const {
  return Read(i, [](const KORVariant& v) { return v.ToString(); });
}
KORBstr KORDispatchArgs::Bstr(std::size_t i) const { return Read(i, [](const KORVariant& v) { return v.ToBstr(); }); }
KORComPtr<IDispatch> KORDispatchArgs::Dispatch(std::size_t i) const {
  return Read(i, [](const KORVariant& v) { return v.ToDispatch(); });
}

void KORDispatchArgs::SetOut(std::size_t i, const KORVariant& value) const {
  // Only an argument passed by reference can be written back. _values holds copies with the
  // reference resolved, so the target has to come from _originals, which points into the caller's
  // block.
  if (i >= _originals.size() || !(_originals[i]->vt & VT_BYREF))
    throw KORDispatchArgumentError{i, DISP_E_TYPEMISMATCH};
  VARIANT& target = *_originals[i];
  const VARTYPE type = target.vt & ~VT_BYREF;
  // A referenced VARIANT can hold any type, so the value goes in without coercion, and VariantCopy
  // frees what was there.
  if (type == VT_VARIANT) {
    if (HRESULT hr = VariantCopy(target.pvarVal, &value); FAILED(hr)) throw KORDispatchArgumentError{i, hr};
    return;
  }
  KORVariant coerced;
  // Coercion comes before the target is touched, so a failed conversion leaves the caller's value
  // as it was.
  if (HRESULT hr = VariantChangeType(&coerced, &value, 0, type); FAILED(hr)) throw KORDispatchArgumentError{i, hr};
  // Replace the referenced value: free what it owned, then move the new one in.
  VARIANT old;
  VariantInit(&old);
  // The type is set without VT_BYREF so that VariantClear frees the old value itself, such as a
  // BSTR or an interface reference.
  old.vt = type;
  if (type & VT_ARRAY) {
    // Arrays change hands by descriptor pointer; the exchange leaves coerced with no array to
    // free.
    old.parray = *target.pparray;
    *target.pparray = std::exchange(coerced.parray, nullptr);
  } else {
    // llVal shares its address with the other value fields of the union, so copying this many
    // bytes moves whichever field is in use: 2 for VT_I2, a pointer's width for VT_BSTR.
    const std::size_t size = StorageSize(type);
    std::memcpy(&old.llVal, target.byref, size);
    std::memcpy(target.byref, &coerced.llVal, size);
    coerced.vt = VT_EMPTY;  // its content now belongs to the caller's slot
  }
  // Comes last, when the slot already holds its new value, because releasing an old object can run
  // other code.
  VariantClear(&old);
}

// ---- KORDispatchObject ----

KORDispatchObject::KORDispatchObject(std::u16string source, std::vector<IID> dispatchIids)
    : _source(std::move(source)), _dispatchIids(std::move(dispatchIids)) {}

KORDispatchObject::~KORDispatchObject() = default;

HRESULT KORDispatchObject::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The listed dispatch ids answer with the same pointer as IID_IUnknown, so clients that compare
  // identities see one object.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
      std::find(_dispatchIids.begin(), _dispatchIids.end(), iid) != _dispatchIids.end())
    *out = static_cast<IDispatch*>(this);
  else
    *out = QueryOtherInterface(iid);
  if (!*out) return E_NOINTERFACE;
  // QueryOtherInterface returns a pointer without a reference, so this one AddRef serves both
  // branches.
  AddRef();
  return S_OK;
}

ULONG KORDispatchObject::AddRef() { return ++_refs; }

ULONG KORDispatchObject::Release() {
  // The count is kept in a local because _refs no longer exists after the delete.
  const ULONG left = --_refs;
  if (left == 0) delete this;
  return left;
}

void* KORDispatchObject::QueryOtherInterface(REFIID) { return nullptr; }

HRESULT KORDispatchObject::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT KORDispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT KORDispatchObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids) return E_POINTER;
  if (count == 0) return S_OK;
  HRESULT hr = S_OK;
  ids[0] = DISPID_UNKNOWN;
  if (names[0]) {
    const std::u16string_view wanted(names[0]);
    // The first match wins. A getter and a setter under one name therefore need the same id; Find
    // tells them apart later by the call's flags.
    for (const auto& m : _members)
      if (EqualsIgnoreCase(m.name, wanted)) {
        ids[0] = m.id;
        break;
      }
  }
  if (ids[0] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  // Members take positional arguments only: no parameter name is known.
  for (UINT i = 1; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

const KORDispatchMember* KORDispatchObject::Find(DISPID id, WORD flags) const {
  // One shared bit is enough: a call flagged as both method and property read finds a member of
  // either kind, the earliest registered first.
  for (const auto& m : _members)
    if (m.id == id && (m.kinds & flags)) return &m;
  return nullptr;
}

HRESULT KORDispatchObject::Fail(const KORAutomationError& error, EXCEPINFO* exception) const {
  if (exception) {
    // Strings already in the record are freed first, so the caller has to pass an initialised one.
    KORClearExcepInfo(exception);
    exception->scode = FAILED(error.Code()) ? error.Code() : E_FAIL;
    // An error without a source takes this object's own. Detach hands the strings to the caller,
    // who frees them with the record.
    exception->bstrSource = KORBstr(error.Source().empty() ? std::u16string_view(_source) : error.Source()).Detach();
    exception->bstrDescription = KORBstr(error.Description()).Detach();
  }
  return DISP_E_EXCEPTION;
}

HRESULT KORDispatchObject::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                  EXCEPINFO* exception, UINT* argError) {
  if (!params) return E_INVALIDARG;
  if (params->cArgs && !params->rgvarg) return E_INVALIDARG;
  const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
  if (put) {
    // A put must name exactly one argument, its value, as DISPID_PROPERTYPUT; other calls may name
    // none.
    if (params->cNamedArgs != 1 || !params->rgdispidNamedArgs || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
      return DISP_E_PARAMNOTOPTIONAL;
  } else if (params->cNamedArgs) {
    return DISP_E_NONAMEDARGS;
  }
  const KORDispatchMember* m = Find(member, flags);
  if (!m) return DISP_E_MEMBERNOTFOUND;
  // The count includes a put's value, so a setter with one index takes exactly two arguments.
  if (params->cArgs < m->minArgs || params->cArgs > m->maxArgs) return DISP_E_BADPARAMCOUNT;

  try {
    // rgvarg holds the last argument first; a put's value (the named argument) sits at position 0 and so
    // becomes the last argument in natural order too.
    std::vector<KORVariant> values;
    std::vector<VARIANT*> originals;
    values.reserve(params->cArgs);
    for (UINT n = 0; n < params->cArgs; ++n) {
      // Walks the block backwards: with three arguments, n = 0 reads rgvarg[2], the first in
      // natural order.
      VARIANT* arg = &params->rgvarg[params->cArgs - 1 - n];
      KORVariant value;
      // The copy follows references, so callables read plain values, while originals keeps the
      // caller's slots for SetOut.
      if (HRESULT hr = VariantCopyInd(&value, arg); FAILED(hr)) {
        // The position is reported in the caller's reversed block, not in natural order.
        if (argError) *argError = static_cast<UINT>(arg - params->rgvarg);
        return hr;
      }
      values.push_back(std::move(value));
      originals.push_back(arg);
    }
    const KORDispatchArgs args(std::move(values), std::move(originals));
    KORVariant answer = m->call(args);
    if (result) {
      // [out]: whatever the caller's variant held is not ours to free.
      VariantInit(result);
      // Ownership of the answer passes to the caller's variant; when no result was asked for, it
      // stays with answer.
      answer.Detach(result);
    }
    return S_OK;
  } catch (const KORDispatchArgumentError& e) {
    // Converts back to the reversed order: of three arguments, natural index 0 is reported as 2.
    // An index beyond those supplied has no position, so argError is left alone.
    if (argError && e.index < params->cArgs) *argError = static_cast<UINT>(params->cArgs - 1 - e.index);
    return e.status;
  } catch (const KORAutomationError& e) {
    return Fail(e, exception);
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, so that running out of memory does not lead
    // to building an exception record, which allocates again.
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    return Fail(KORAutomationError(E_FAIL, KORWinUtf8ToUtf16(e.what())), exception);
  }
}

void KORDispatchObject::AddMember(KORDispatchMember member) { _members.push_back(std::move(member)); }

void KORDispatchObject::AddMethod(std::u16string name, DISPID id, UINT minArgs, UINT maxArgs,
                                  KORDispatchCallable call) {
  AddMember({std::move(name), id, DISPATCH_METHOD, minArgs, maxArgs, std::move(call)});
}

void KORDispatchObject::AddGetter(std::u16string name, DISPID id, KORDispatchCallable call, UINT indexArgs) {
  // Scripting callers often ask a property read as a method; both reach the getter.
  AddMember({std::move(name), id, WORD(DISPATCH_PROPERTYGET | DISPATCH_METHOD), indexArgs, indexArgs,
             std::move(call)});
}

void KORDispatchObject::AddSetter(std::u16string name, DISPID id, KORDispatchCallable call, UINT indexArgs) {
  // Assignment by value and by reference both reach the setter. The value adds one to the index
  // arguments, and it arrives last in natural order.
  AddMember({std::move(name), id, WORD(DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF), indexArgs + 1,
             indexArgs + 1, std::move(call)});
}

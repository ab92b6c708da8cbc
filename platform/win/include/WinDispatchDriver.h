// KORDispatchDriver: the calling side of IDispatch, by DISPID or by name with natural-order arguments, turning
// every failure into KORAutomationError.
#pragma once

#include "WinAutomationError.h"
#include "WinComPtr.h"
#include "WinDispatch.h"

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

// One raw call: `args` in natural order are reversed into the argument block, a put names its value
// DISPID_PROPERTYPUT. Answers the callee's status; on DISP_E_EXCEPTION `exception` holds its record (the
// caller clears it with KORClearExcepInfo).
HRESULT KORDispatchInvoke(IDispatch* object, DISPID id, WORD flags, std::span<const KORVariant> args,
                          KORVariant* result, EXCEPINFO* exception, UINT* argError);

class KORDispatchDriver {
 public:
  KORDispatchDriver() = default;
  explicit KORDispatchDriver(KORComPtr<IDispatch> object) : _object(std::move(object)) {}

  // Creates the object through the class registry and holds its IDispatch (COM must be initialised).
  HRESULT CreateDispatch(REFCLSID clsid);
  HRESULT CreateDispatch(std::u16string_view progId);
  void AttachDispatch(KORComPtr<IDispatch> object) { _object = std::move(object); }
  KORComPtr<IDispatch> DetachDispatch() { return std::exchange(_object, nullptr); }
  void ReleaseDispatch() { _object.Reset(); }

  IDispatch* Get() const { return _object.Get(); }
  const KORComPtr<IDispatch>& Object() const { return _object; }
  explicit operator bool() const { return static_cast<bool>(_object); }

  // One call; `args` in natural order (first argument first). A put passes the new value as its last argument.
  // Throws KORAutomationError: E_POINTER when no object is held, the callee's status when the call fails,
  // and for DISP_E_EXCEPTION the code, source and description of its exception record.
  KORVariant Invoke(DISPID id, WORD flags, std::span<const KORVariant> args) const;
  KORVariant Invoke(DISPID id, WORD flags, std::initializer_list<KORVariant> args) const {
    return Invoke(id, flags, std::span<const KORVariant>(args.begin(), args.size()));
  }

  template <class... A>
  KORVariant Call(DISPID id, A&&... args) const {
    return Invoke(id, DISPATCH_METHOD, {KORVariant(std::forward<A>(args))...});
  }
  template <class... A>
  KORVariant GetProperty(DISPID id, A&&... indexArgs) const {
    return Invoke(id, DISPATCH_PROPERTYGET, {KORVariant(std::forward<A>(indexArgs))...});
  }
  void PutProperty(DISPID id, const KORVariant& value) const { Invoke(id, DISPATCH_PROPERTYPUT, {value}); }
  void PutPropertyRef(DISPID id, const KORVariant& value) const { Invoke(id, DISPATCH_PROPERTYPUTREF, {value}); }

  // The DISPID of a member name (case-insensitive); throws DISP_E_UNKNOWNNAME when the object has none.
  DISPID GetIDOfName(std::u16string_view name) const;
  KORVariant InvokeByName(std::u16string_view name, WORD flags, std::span<const KORVariant> args) const {
    return Invoke(GetIDOfName(name), flags, args);
  }
  template <class... A>
  KORVariant InvokeByName(std::u16string_view name, A&&... args) const {
    return Invoke(GetIDOfName(name), DISPATCH_METHOD, {KORVariant(std::forward<A>(args))...});
  }

 private:
  KORComPtr<IDispatch> _object;
};

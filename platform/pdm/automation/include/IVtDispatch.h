// The base of the IVt dispatch wrappers: one owned reference to a PDM automation object, and one dispatch call
// per operation.
#pragma once

#include <utility>

#include "KORUnicodeString.h"
#include "KORVtDispIds.h"
#include "WinDispatchDriver.h"

// A wrapper holds at most one reference and releases it when destroyed, rebound or assigned. An unbound
// wrapper does nothing and answers empty: a null object, zero, an empty text, and status 1 (failure) for
// operations that answer a PDM status, so that nothing unbound passes for a success. Every failure inside
// the PDM client throws KORAutomationError.
class IVtDispatch {
 public:
  IVtDispatch() = default;
  explicit IVtDispatch(KORComPtr<IDispatch> object) : _driver(std::move(object)) {}

  void Attach(KORComPtr<IDispatch> object) { _driver.AttachDispatch(std::move(object)); }
  // Binds to the object a variant holds (null for EMPTY); a value that is no object throws.
  void Attach(const KORVariant& value) { Attach(value.ToDispatch()); }
  void Release() { _driver.ReleaseDispatch(); }
  bool IsBound() const { return static_cast<bool>(_driver); }
  explicit operator bool() const { return IsBound(); }
  IDispatch* Get() const { return _driver.Get(); }
  const KORComPtr<IDispatch>& Object() const { return _driver.Object(); }
  // The object as an argument of another call (EMPTY when unbound).
  KORVariant AsArgument() const { return IsBound() ? KORVariant(_driver.Get()) : KORVariant(); }

 protected:
  template <class... A>
  KORVariant Call(DISPID id, A&&... args) const {
    return IsBound() ? _driver.Call(id, std::forward<A>(args)...) : KORVariant();
  }
  template <class... A>
  KORVariant Get(DISPID id, A&&... indexArgs) const {
    return IsBound() ? _driver.GetProperty(id, std::forward<A>(indexArgs)...) : KORVariant();
  }
  void Put(DISPID id, const KORVariant& value) const {
    if (IsBound()) _driver.PutProperty(id, value);
  }
  KORVariant Invoke(DISPID id, WORD flags, std::span<const KORVariant> args) const {
    return IsBound() ? _driver.Invoke(id, flags, args) : KORVariant();
  }

  // Readings of an answer; EMPTY (unbound) reads as nothing.
  static short Status(const KORVariant& answer) { return answer.IsEmpty() ? short(1) : answer.ToShort(); }
  static long Long(const KORVariant& answer) { return answer.IsEmpty() ? 0 : answer.ToLong(); }
  static bool Bool(const KORVariant& answer) { return !answer.IsEmpty() && answer.ToBool(); }
  static double Double(const KORVariant& answer) { return answer.IsEmpty() ? 0.0 : answer.ToDouble(); }
  static KORUnicodeString Text(const KORVariant& answer) {
    return answer.IsEmpty() ? KORUnicodeString() : KORUnicodeString(answer.ToString());
  }
  template <class W>
  static W Bind(const KORVariant& answer) {
    W wrapper;
    wrapper.Attach(answer);
    return wrapper;
  }
  static KORVariant Arg(const KORUnicodeString& text) { return text.ConvertToVariant(); }
  // A by-reference argument the callee fills; `target` must outlive the call.
  static KORVariant RefTo(VARIANT& target) {
    KORVariant ref;
    ref.vt = VT_BYREF | VT_VARIANT;
    ref.pvarVal = &target;
    return ref;
  }

 private:
  KORDispatchDriver _driver;
};

// A read-only PDM collection of objects of wrapper type W: items from 0.
template <class W>
class IVtCollection : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  long GetCount() const { return Long(Get(KORVtDispId::Collection::Count)); }
  W GetItem(long index) const { return Bind<W>(Get(KORVtDispId::Collection::Item, LONG(index))); }
  W ItemByName(const KORUnicodeString& name) const { return Bind<W>(Call(KORVtDispId::Collection::ItemByName, Arg(name))); }
};

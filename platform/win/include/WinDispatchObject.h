// KORDispatchObject: the base of automation objects, answering IUnknown and IDispatch from a table of members.
#pragma once

#include "WinAutomationError.h"
#include "WinComPtr.h"
#include "WinDispatch.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

// The arguments of one call in natural order (first argument first), by-reference values read through.
class KORDispatchArgs {
 public:
  KORDispatchArgs(std::vector<KORVariant> values, std::vector<VARIANT*> originals)
      : _values(std::move(values)), _originals(std::move(originals)) {}

  std::size_t size() const { return _values.size(); }
  const KORVariant& operator[](std::size_t i) const { return _values.at(i); }
  // True when the argument is absent or passed as omitted (VT_ERROR DISP_E_PARAMNOTFOUND).
  bool IsMissing(std::size_t i) const;

  // Coerced reads; a value that does not convert fails the call with the coercion status (DISP_E_TYPEMISMATCH
  // or DISP_E_OVERFLOW) and names the argument to the caller.
  SHORT Short(std::size_t i) const;
  LONG Long(std::size_t i) const;
  double Double(std::size_t i) const;
  bool Bool(std::size_t i) const;
  std::u16string String(std::size_t i) const;
  KORBstr Bstr(std::size_t i) const;
  // Null for EMPTY, NULL or a null object.
  KORComPtr<IDispatch> Dispatch(std::size_t i) const;

  // Writes back into an argument the caller passed by reference (coerced to the referenced type).
  void SetOut(std::size_t i, const KORVariant& value) const;

 private:
  template <class F>
  auto Read(std::size_t i, F read) const -> decltype(read(std::declval<const KORVariant&>()));

  std::vector<KORVariant> _values;
  std::vector<VARIANT*> _originals;
};

// Thrown by KORDispatchArgs for an argument of the wrong type; Invoke answers its status and position.
struct KORDispatchArgumentError {
  std::size_t index;  // natural order
  HRESULT status;
};

using KORDispatchCallable = std::function<KORVariant(const KORDispatchArgs&)>;

// One row of the member table. `kinds` is the set of DISPATCH_* flags the row answers; a property with both a
// read and a write has two rows under one name and DISPID. A put receives the new value as its last argument.
struct KORDispatchMember {
  std::u16string name;
  DISPID id;
  WORD kinds;
  UINT minArgs;
  UINT maxArgs;
  KORDispatchCallable call;
};

class KORDispatchObject : public IDispatch {
 public:
  KORDispatchObject(const KORDispatchObject&) = delete;
  KORDispatchObject& operator=(const KORDispatchObject&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argError) override;

 protected:
  // `source` names the object in the exception records it raises; `dispatchIids` are further identities
  // (dispinterfaces, dual interfaces) that QueryInterface answers with this IDispatch.
  explicit KORDispatchObject(std::u16string source, std::vector<IID> dispatchIids = {});
  virtual ~KORDispatchObject();

  void AddMember(KORDispatchMember member);
  void AddMethod(std::u16string name, DISPID id, UINT minArgs, UINT maxArgs, KORDispatchCallable call);
  void AddGetter(std::u16string name, DISPID id, KORDispatchCallable call, UINT indexArgs = 0);
  void AddSetter(std::u16string name, DISPID id, KORDispatchCallable call, UINT indexArgs = 0);

  // Further interfaces a derived object implements: the interface pointer for `iid`, or null. QueryInterface
  // adds the reference.
  virtual void* QueryOtherInterface(REFIID iid);

 private:
  const KORDispatchMember* Find(DISPID id, WORD flags) const;
  HRESULT Fail(const KORAutomationError& error, EXCEPINFO* exception) const;

  ULONG _refs = 0;
  std::u16string _source;
  std::vector<IID> _dispatchIids;
  std::vector<KORDispatchMember> _members;
};

// KORBaseObject: the base of the host's automation objects, the module's included. It answers KORVABase,
// and IDispatch from a table of members that starts with Application, Parent, Name and GetItem.
#pragma once

#include "KORParameter.h"
#include "KORUnicodeString.h"
#include "KORVABase.h"
#include "WinDispatchObject.h"

#include <functional>
#include <string>
#include <vector>

// Both faces share one reference count and one identity, the component model's: QueryInterface answers
// IDispatch with the member table and everything else through the dictionary (tie adapters included), so an
// automation interface adapter queried for IDispatch reaches this object's members.
class KORBaseObject : public KORVABase, public KORDispatchObject {
  KORDeclareClass
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return KORBaseUnknown::AddRef(); }
  ULONG Release() override { return KORBaseUnknown::Release(); }

  // The application object; the parent given at construction (the application when none); the name.
  HRESULT get_Application(KORVABase** out) override;
  HRESULT get_Parent(KORVABase** out) override;
  HRESULT get_Name(BSTR* out) override;
  HRESULT put_Name(BSTR name) override;
  // Items are the application's: every object answers the same names.
  HRESULT GetItem(BSTR name, IDispatch** out) override;

  IDispatch* AsDispatch() { return this; }
  const KORUnicodeString& GetName() const { return _name; }
  void SetName(KORUnicodeString name) { _name = std::move(name); }

 protected:
  // The name is also the source of the exception records its members raise; the parent is held.
  explicit KORBaseObject(KORUnicodeString name = {}, KORVABase* parent = nullptr);
  ~KORBaseObject() override;

  // Raises the automation error a member reports: `code` when it failed, else nothing.
  static void Check(HRESULT code, const std::string& description);

  // Members over a list of named values (knowledge parameters, user properties), ids from `firstId`:
  // <plural> (the names), <singular>(name) (the value as text, nothing when absent) and
  // Set<singular>(name, value [, type]) (changes the value, adding the entry when absent).
  void AddNamedValueMembers(const std::u16string& plural, const std::u16string& singular, DISPID firstId,
                            std::function<KORParameterList&()> list);

 private:
  KORUnicodeString _name;
  KORVABase_var _parent;
};

// The value of an object for an automation result: its IDispatch (a reference added), or VT_EMPTY for null.
KORVariant KORDispatchValue(KORBaseUnknown* object);
// An array of variants from index 0, as members answer lists.
KORVariant KORMakeVariantArray(const std::vector<KORVariant>& values);
// The elements of a one-dimension array argument, whatever its element type; DISP_E_TYPEMISMATCH raised
// for anything else.
std::vector<KORVariant> KORReadVariantArray(const VARIANT& value);

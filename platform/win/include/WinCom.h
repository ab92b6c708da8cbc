// The COM run time: initialisation accounting, class factories by CLSID and ProgID, creation, and the
// running-object table.
#pragma once

#include "WinComPtr.h"
#include "WinUnknown.h"

#include <string>
#include <string_view>

extern const IID IID_IClassFactory;

struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};

constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
constexpr HRESULT MK_E_UNAVAILABLE = static_cast<HRESULT>(0x800401E3u);
constexpr HRESULT CO_E_OBJISREG = static_cast<HRESULT>(0x800401FBu);
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_ALL = 0x17;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;
constexpr DWORD ACTIVEOBJECT_STRONG = 0;
constexpr DWORD ACTIVEOBJECT_WEAK = 1;

// S_OK for the first call of the thread, S_FALSE for a nested one; each successful call needs its
// CoUninitialize. A change of concurrency model is refused with RPC_E_CHANGED_MODE.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD model);
// Closes one CoInitialize; with none open the call changes nothing and is counted as unbalanced.
void CoUninitialize();

// Holds COM initialised for a scope: uninitialises on every way out when the initialisation succeeded
// (S_OK or S_FALSE), and not when it was refused.
class KORComInitialization {
 public:
  KORComInitialization() : _status(CoInitialize(nullptr)) {}
  explicit KORComInitialization(DWORD model) : _status(CoInitializeEx(nullptr, model)) {}
  KORComInitialization(const KORComInitialization&) = delete;
  KORComInitialization& operator=(const KORComInitialization&) = delete;
  ~KORComInitialization() {
    if (SUCCEEDED(_status)) CoUninitialize();
  }
  HRESULT Status() const { return _status; }

 private:
  HRESULT _status;
};

// Accounting of initialisation, so that tests can check who brackets COM and who forgot to.
struct KORComInitCounts {
  int depth = 0;                  // currently open initialisations
  int initializeCalls = 0;        // every CoInitialize(Ex) call, refused ones included
  int uninitializeCalls = 0;      // every CoUninitialize call
  int unbalancedUninitialize = 0; // CoUninitialize with nothing open
};
KORComInitCounts KORGetComInitCounts();
// Brings the counts back to zero (depth included).
void KORResetComInitCounts();

// Registers a class factory for a CLSID; the cookie revokes it. A CLSID that has a factory already is refused
// with CO_E_OBJISREG, a null factory with E_POINTER.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD context, DWORD flags, DWORD* cookie);
HRESULT CoRevokeClassObject(DWORD cookie);
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID iid, void** out);
// Needs COM initialised (CO_E_NOTINITIALIZED otherwise); REGDB_E_CLASSNOTREG for a CLSID with no factory.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);

// A ProgID names a CLSID through the registry (HKEY_CLASSES_ROOT\<ProgID>\CLSID), as an installation publishes
// it. An unknown ProgID or a malformed CLSID text answers CO_E_CLASSSTRING.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
HRESULT ProgIDFromCLSID(REFCLSID clsid, std::u16string* progId);
// "{XXXXXXXX-...}" text to CLSID; CO_E_CLASSSTRING when malformed.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
// Writes the registry entries of a ProgID (both directions), as an installer does.
HRESULT KORRegisterProgID(std::u16string_view progId, REFCLSID clsid);

// Registration in one step: the ProgID entries and the factory. The cookie is CoRevokeClassObject's.
HRESULT KORRegisterClass(REFCLSID clsid, std::u16string_view progId, IClassFactory* factory, DWORD* cookie);

// The running-object table: GetActiveObject finds the latest object registered for a CLSID. The table holds a
// reference to each object until it is revoked, weak registrations too (so that it never points at a freed one).
HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD flags, DWORD* registration);
HRESULT RevokeActiveObject(DWORD registration, void* reserved);
// MK_E_UNAVAILABLE when no object of the class runs; needs COM initialised.
HRESULT GetActiveObject(REFCLSID clsid, void* reserved, IUnknown** out);

// Test hook: forgets every factory, running object (releasing the strong ones), ProgID entry under
// HKEY_CLASSES_ROOT, and the initialisation counts.
void KORResetComForTests();

// A class factory that makes objects with a callable; the usual way for the stand-ins to register a class.
template <class Make>
class KORClassFactory final : public IClassFactory {
 public:
  explicit KORClassFactory(Make make) : _make(std::move(make)) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++_refs; }
  ULONG Release() override {
    const ULONG left = --_refs;
    if (left == 0) delete this;
    return left;
  }
  // `make` returns a KORComPtr to a new object, or a null one when it cannot make it (E_OUTOFMEMORY). An
  // exception it throws reaches the creating caller: that is how a stand-in's creation "raises".
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto object = _make();
    if (!object) return E_OUTOFMEMORY;
    return object->QueryInterface(iid, out);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  ~KORClassFactory() = default;
  ULONG _refs = 0;
  Make _make;
};

template <class Make>
KORComPtr<IClassFactory> KORMakeClassFactory(Make make) {
  return KORComPtr<IClassFactory>(new KORClassFactory<Make>(std::move(make)));
}

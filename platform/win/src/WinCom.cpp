// The COM run time of the stand-in: initialisation counts, class factories, ProgIDs through the registry and
// the running-object table.
#include "WinCom.h"

#include "WinRegistry.h"
#include "WinText.h"

#include <algorithm>
#include <optional>
#include <vector>

// Keeps the process-wide state behind COM: how often it was initialised, the registered class
// factories and the running objects. Creating an object goes from the class identifier to the
// newest matching factory, then through IClassFactory to the instance; ProgIDs are turned into
// class identifiers, and back, through the registry. Lookups of factories and running objects need
// a prior successful CoInitializeEx, while registering and revoking do not. Both tables hold a
// reference to each object until its cookie is revoked or the test reset empties them.
const IID IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

struct Registration {
  DWORD cookie;
  CLSID clsid;
  KORComPtr<IUnknown> object;
};

// Both tables draw cookies from the one counter, but each revoke function searches only its own
// table.
struct Runtime {
  KORComInitCounts counts;
  std::optional<DWORD> model;  // the concurrency model while initialised
  std::vector<Registration> factories;
  std::vector<Registration> running;
  DWORD nextCookie = 1;
};

// Held for the whole process on purpose: objects in it may live in libraries unloaded before static destruction.
Runtime& TheRuntime() {
  static Runtime* runtime = new Runtime;
  return *runtime;
}

bool Initialised() { return TheRuntime().counts.depth > 0; }

// Searches from the back, so the newest entry for a class wins. The pointer leads into the vector
// and is good only until the table next changes.
const Registration* Latest(const std::vector<Registration>& table, REFCLSID clsid) {
  for (auto it = table.rbegin(); it != table.rend(); ++it)
    if (it->clsid == clsid) return &*it;
  return nullptr;
}

HRESULT Revoke(std::vector<Registration>& table, DWORD cookie) {
  auto it = std::find_if(table.begin(), table.end(), [&](const Registration& r) { return r.cookie == cookie; });
  if (it == table.end()) return E_INVALIDARG;
  // Take the entry out before releasing: the object's destructor may call back into the table.
  Registration gone = std::move(*it);
  table.erase(it);
  return S_OK;
}

}  // namespace

HRESULT CoInitializeEx(void*, DWORD model) {
  auto& rt = TheRuntime();
  // Counted even when the call is then refused for a different model. A refused call does not
  // raise `depth`, so it must not be paired with CoUninitialize.
  ++rt.counts.initializeCalls;
  if (rt.model && *rt.model != model) return RPC_E_CHANGED_MODE;
  rt.model = model;
  // The first call answers S_OK with depth 1, a second S_FALSE with depth 2; two CoUninitialize
  // calls are then needed to end initialisation.
  return rt.counts.depth++ == 0 ? S_OK : S_FALSE;
}

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
  auto& rt = TheRuntime();
  ++rt.counts.uninitializeCalls;
  // A surplus call is recorded and stops here, since decrementing an unsigned or signed zero would
  // spoil the balance for later calls.
  if (rt.counts.depth == 0) {
    ++rt.counts.unbalancedUninitialize;
    return;
  }
  // Only the last matching call forgets the model, after which another one may be chosen.
  if (--rt.counts.depth == 0) rt.model.reset();
}

KORComInitCounts KORGetComInitCounts() { return TheRuntime().counts; }

// Clears the depth too, so lookups answer CO_E_NOTINITIALIZED afterwards; both tables stay as they
// are.
void KORResetComInitCounts() {
  TheRuntime().counts = {};
  TheRuntime().model.reset();
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD, DWORD, DWORD* cookie) {
  if (!factory || !cookie) return E_POINTER;
  auto& rt = TheRuntime();
  if (Latest(rt.factories, clsid)) return CO_E_OBJISREG;
  *cookie = rt.nextCookie++;
  rt.factories.push_back({*cookie, clsid, KORComPtr<IUnknown>(factory)});
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) { return Revoke(TheRuntime().factories, cookie); }

HRESULT CoGetClassObject(REFCLSID clsid, DWORD, void*, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!Initialised()) return CO_E_NOTINITIALIZED;
  const Registration* r = Latest(TheRuntime().factories, clsid);
  if (!r) return REGDB_E_CLASSNOTREG;
  return r->object->QueryInterface(iid, out);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  KORComPtr<IClassFactory> factory;
  // A registered object that is not a class factory answers E_NOINTERFACE, which is reported as an
  // unregistered class; other failures pass through.
  if (HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory,
                                    reinterpret_cast<void**>(factory.Out()));
      FAILED(hr))
    return hr == E_NOINTERFACE ? REGDB_E_CLASSNOTREG : hr;
  return factory->CreateInstance(outer, iid, out);
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
  if (!text || !clsid) return E_INVALIDARG;
  std::string ascii;
  for (const OLECHAR* p = text; *p; ++p) {
    // Must come before the narrowing cast, which keeps only the low byte: U+0130 would turn into
    // 0x30, the digit 0.
    if (*p > 0x7F) return CO_E_CLASSSTRING;
    ascii.push_back(static_cast<char>(*p));
  }
  // The registry form always has braces.
  if (ascii.size() != 38) return CO_E_CLASSSTRING;
  const auto guid = GuidFromString(ascii);
  if (!guid) return CO_E_CLASSSTRING;
  *clsid = *guid;
  return S_OK;
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
  if (!progId || !clsid) return E_INVALIDARG;
  std::u16string text;
  if (KORRegGetString(HKEY_CLASSES_ROOT, std::u16string(progId) + u"\\CLSID", u"", &text) != ERROR_SUCCESS)
    return CO_E_CLASSSTRING;
  return CLSIDFromString(text.c_str(), clsid);
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, std::u16string* progId) {
  if (!progId) return E_INVALIDARG;
  const std::u16string key = u"CLSID\\" + KORWinUtf8ToUtf16(GuidToString(clsid)) + u"\\ProgID";
  return KORRegGetString(HKEY_CLASSES_ROOT, key, u"", progId) == ERROR_SUCCESS ? S_OK : REGDB_E_CLASSNOTREG;
}

HRESULT KORRegisterProgID(std::u16string_view progId, REFCLSID clsid) {
  // A backslash separates registry key levels, so a ProgID containing one would land in a nested
  // key.
  if (progId.empty() || progId.find(u'\\') != std::u16string_view::npos) return E_INVALIDARG;
  const std::u16string guid = KORWinUtf8ToUtf16(GuidToString(clsid));
  // Written in both directions, because CLSIDFromProgID reads the first entry and ProgIDFromCLSID
  // the second.
  if (KORRegSetString(HKEY_CLASSES_ROOT, std::u16string(progId) + u"\\CLSID", u"", guid) != ERROR_SUCCESS ||
      KORRegSetString(HKEY_CLASSES_ROOT, u"CLSID\\" + guid + u"\\ProgID", u"", progId) != ERROR_SUCCESS)
    return E_FAIL;
  return S_OK;
}

HRESULT KORRegisterClass(REFCLSID clsid, std::u16string_view progId, IClassFactory* factory, DWORD* cookie) {
  if (!factory || !cookie) return E_POINTER;
  // Checked ahead of the registry writes, so a refused duplicate does not alter the ProgID
  // entries.
  if (Latest(TheRuntime().factories, clsid)) return CO_E_OBJISREG;
  if (HRESULT hr = KORRegisterProgID(progId, clsid); FAILED(hr)) return hr;
  return CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, cookie);
}

HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD, DWORD* registration) {
  if (!object || !registration) return E_INVALIDARG;
  auto& rt = TheRuntime();
  *registration = rt.nextCookie++;
  // Unlike factories, several objects may run under one class: GetActiveObject finds the newest,
  // and revoking that one uncovers the one before.
  rt.running.push_back({*registration, clsid, KORComPtr<IUnknown>(object)});
  return S_OK;
}

HRESULT RevokeActiveObject(DWORD registration, void*) { return Revoke(TheRuntime().running, registration); }

HRESULT GetActiveObject(REFCLSID clsid, void*, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!Initialised()) return CO_E_NOTINITIALIZED;
  const Registration* r = Latest(TheRuntime().running, clsid);
  if (!r) return MK_E_UNAVAILABLE;
  return r->object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
}

// The cookie counter is not reset, so a cookie from before the reset does not match an entry made
// soon after it.
void KORResetComForTests() {
  auto& rt = TheRuntime();
  // Moved out first: releasing an object may call back into the run time.
  auto factories = std::move(rt.factories);
  auto running = std::move(rt.running);
  rt.factories.clear();
  rt.running.clear();
  // The two locals let go of their objects only when the function ends, so a destructor calling
  // back finds the tables, counts and registry root already reset.
  KORResetComInitCounts();
  KORClearRegistryRoot(HKEY_CLASSES_ROOT);
}

// Registration of the automation classes by ProgID, the running-application rule and the published
// installation information.
#include <cstdlib>
#include <functional>
#include <vector>

#include "KORPdmAutoObject.h"
#include "KORPdmAutomation.h"
#include "KORPdmStatus.h"
#include "KORPdmTrace.h"
#include "WinCom.h"
#include "WinRegistry.h"

#include <sodium.h>

// The usual answer of a server that could not start.
constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = static_cast<HRESULT>(0x80080005u);

// This id and those below are parsed during static initialization, so code in another source file
// that runs before main must not count on them.
const IID DIID_IVtCADEvents = *GuidFromString("{6B1C2E40-93A7-4F0B-8C1D-5A2E7F3B9D10}");

namespace {

// Used both for the class factory and for the running-object table. StartApplication and
// RunningApplication must use the same id, or the running client would not be found.
const CLSID CLSID_Application = *GuidFromString("{6B1C2E40-93A7-4F0B-8C1D-5A2E7F3B9D20}");
const CLSID CLSID_Config = *GuidFromString("{6B1C2E40-93A7-4F0B-8C1D-5A2E7F3B9D21}");
const CLSID CLSID_SessionUtil = *GuidFromString("{6B1C2E40-93A7-4F0B-8C1D-5A2E7F3B9D22}");
const CLSID CLSID_IntegrationStore = *GuidFromString("{6B1C2E40-93A7-4F0B-8C1D-5A2E7F3B9D23}");
const CLSID CLSID_ClientContextService = *GuidFromString("{6B1C2E40-93A7-4F0B-8C1D-5A2E7F3B9D24}");
const CLSID CLSID_Vaults = *GuidFromString("{6B1C2E40-93A7-4F0B-8C1D-5A2E7F3B9D25}");
const CLSID CLSID_CommonGUI = *GuidFromString("{6B1C2E40-93A7-4F0B-8C1D-5A2E7F3B9D26}");

// What one registration holds; a process-wide static, emptied by KORPdmUnregisterAutomation.
struct Registration {
  // StartApplication reads these when the client is first asked for, so the latest registration's
  // options apply.
  KORPdmAutomationOptions options;
  std::vector<DWORD> factoryCookies;
  // Zero means that no application was entered in the running-object table from here.
  DWORD runningCookie = 0;
  KORPdmAutoStateHandle running;  // the state of the application in the running-object table
};
Registration& Current() {
  // Built on first use, so the order in which source files are initialized does not matter.
  static Registration registration;
  return registration;
}

// The running application's object from the running-object table, if one is there.
KORComPtr<IDispatch> RunningApplication() {
  KORComPtr<IUnknown> unknown;
  // No running application is an ordinary case. It answers an empty pointer, which the Application
  // factory takes as the sign to start one.
  if (FAILED(GetActiveObject(CLSID_Application, nullptr, unknown.Out())) || !unknown) return {};
  return KORComPtr<IDispatch>::Query(unknown.Get(), IID_IDispatch);
}

std::string RandomToken() {
  unsigned char bytes[16];
  // sodium_init answers 1 when it has run before, so a negative result alone is a failure and
  // repeated calls do no harm.
  if (sodium_init() < 0) throw KORPdmError("no random source for the connection token");
  randombytes_buf(bytes, sizeof bytes);
  static const char* digits = "0123456789abcdef";
  std::string token = "vt-token:";
  for (unsigned char b : bytes) {
    // High half first: the byte 0x3F gives "3f". The 16 bytes make 32 digits after the prefix.
    token += digits[b >> 4];
    token += digits[b & 15];
  }
  return token;
}

// A new client on the installation, registered as running.
KORComPtr<IDispatch> StartApplication() {
  Registration& registration = Current();
  auto state = std::make_shared<KORPdmAutoState>();
  // The client starts before anything is registered, so a failure leaves Registration as it was.
  if (auto status = KORPdmClient::Start(registration.options.installationFolder, state->client); !status) {
    throw KORPdmError(status.Message());
  }
  state->connectionPassword = registration.options.connectionPassword;
  // A token is made only where there is a password.
  if (!state->connectionPassword.empty()) state->connectionToken = RandomToken();
  state->version = registration.options.version;
  state->servicePack = registration.options.servicePack;
  state->userInterface = registration.options.userInterface;
  KORComPtr<IDispatch> application = KORPdmMakeApplication(state);
  DWORD cookie = 0;
  // The strong flag makes the table hold its own reference, so the application stays alive after
  // the caller lets go, until KORPdmUnregisterAutomation revokes the entry.
  if (FAILED(RegisterActiveObject(application.Get(), CLSID_Application, ACTIVEOBJECT_STRONG, &cookie)))
    throw KORPdmError("the PDM application could not be registered as running");
  // Cookie and state are stored together, after the registration succeeded, so one is not set
  // without the other.
  registration.runningCookie = cookie;
  registration.running = state;
  return application;
}

// State of the running client for the entry objects made on their own; a client-free state when none runs.
KORPdmAutoStateHandle RunningState() {
  Registration& registration = Current();
  // Both tests are needed. The state kept here can outlast its table entry, and the table can hold
  // an application of another process, whose state cannot be reached from here.
  if (registration.running && RunningApplication()) return registration.running;
  return std::make_shared<KORPdmAutoState>();
}

// The first session of the running client, for entry objects that serve "the" session.
int32_t FirstSession(const KORPdmAutoStateHandle& state) {
  // The client is tested first because RunningState may answer a state without one. The exception
  // ends in Factory::CreateInstance, which traces its text.
  if (!state->client || state->client->SessionCount() == 0) throw KORPdmError("no PDM session is open");
  return state->client->Session(0).Usid();
}

// Entry objects that exist for callers but whose members come with later work answer nothing yet.
class EntryObject final : public KORPdmAutoObject {
 public:
  EntryObject(std::u16string source, KORPdmAutoStateHandle state) : KORPdmAutoObject(std::move(source), std::move(state)) {}
};

// Makes the objects of one class; a client that cannot start, or an entry object with no session to serve,
// is the server's failure to the caller (with its reason traced), never a shortage of memory.
class Factory final : public IClassFactory {
 public:
  using Make = std::function<KORComPtr<IDispatch>()>;
  explicit Factory(Make make) : _make(std::move(make)) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    // The caller receives a reference of its own, counted on success alone.
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++_refs; }
  ULONG Release() override {
    // The count is kept in a local because _refs is gone once the object deletes itself.
    const ULONG left = --_refs;
    if (left == 0) delete this;
    return left;
  }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // No C++ exception may cross the COM boundary, so what _make throws becomes a result code
    // here.
    try {
      KORComPtr<IDispatch> object = _make();
      // QueryInterface takes the caller's reference before the local pointer drops its own. An
      // empty pointer counts as a failed start.
      return object ? object->QueryInterface(iid, out) : CO_E_SERVER_EXEC_FAILURE;
    } catch (const std::bad_alloc&) {
      // bad_alloc derives from std::exception, so it has to be caught first to keep its own code.
      return E_OUTOFMEMORY;
    } catch (const std::exception& error) {
      KORPdmTraceLine(std::string("the PDM client cannot make the object: ") + error.what());
      return CO_E_SERVER_EXEC_FAILURE;
    }
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  // Private, so a factory cannot live on the stack or be deleted from outside; Release ends it.
  ~Factory() = default;
  // Starts at 0, so the first holder must call AddRef.
  ULONG _refs = 0;
  Make _make;
};

HRESULT Register(REFCLSID clsid, std::u16string_view progId, Factory::Make make) {
  KORComPtr<IClassFactory> factory(new Factory(std::move(make)));
  DWORD cookie = 0;
  HRESULT hr = KORRegisterClass(clsid, progId, factory.Get(), &cookie);
  // A failed registration leaves no cookie, so the later revoking covers what is really in place.
  if (SUCCEEDED(hr)) Current().factoryCookies.push_back(cookie);
  return hr;
}

void KORPdmUnregisterFactories() {
  // The result is dropped so that one class that cannot be revoked does not stop the rest.
  for (DWORD cookie : Current().factoryCookies) (void)CoRevokeClassObject(cookie);
  Current().factoryCookies.clear();
}

}  // namespace

HRESULT KORPdmRegisterAutomation(const KORPdmAutomationOptions& options) {
  // Revoking first lets a repeated registration replace the factories instead of doubling them. An
  // application that is already running is left in place.
  KORPdmUnregisterFactories();
  Registration& registration = Current();
  registration.options = options;
  // A copy for the Config factory, which runs long after the caller's options may be gone.
  const std::string folder = options.installationFolder;

  HRESULT hr = S_OK;
  // Keeps the first failure while later steps still run, because each argument is evaluated before
  // the call. If steps 3 and 5 fail, the code of step 3 is returned.
  auto keep = [&hr](HRESULT step) {
    if (SUCCEEDED(hr)) hr = step;
  };
  keep(Register(CLSID_Application, KORPdmProgId::Application, []() {
    // The running application comes before a new one, so repeated requests share one client.
    KORComPtr<IDispatch> running = RunningApplication();
    return running ? running : StartApplication();
  }));
  // Config can be made without a running client. The session classes below go through FirstSession
  // and fail until a session is open.
  keep(Register(CLSID_Config, KORPdmProgId::Config, [folder]() { return KORPdmMakeConfig(RunningState(), 0, folder); }));
  keep(Register(CLSID_SessionUtil, KORPdmProgId::SessionUtil, []() {
    auto state = RunningState();
    return KORPdmMakeSessionUtil(state, FirstSession(state));
  }));
  keep(Register(CLSID_IntegrationStore, KORPdmProgId::IntegrationStore, []() {
    auto state = RunningState();
    return KORPdmMakeIntegrationStore(state, FirstSession(state));
  }));
  keep(Register(CLSID_ClientContextService, KORPdmProgId::ClientContextService, []() {
    auto state = RunningState();
    return KORPdmMakeClientContextService(state, FirstSession(state));
  }));
  keep(Register(CLSID_Vaults, KORPdmProgId::Vaults, []() {
    auto state = RunningState();
    return KORPdmMakeVaults(state, FirstSession(state));
  }));
  keep(Register(CLSID_CommonGUI, KORPdmProgId::CommonGUI, []() {
    return KORPdmAutoMake<EntryObject>(u"VtCommonGUI", RunningState());
  }));

  const std::u16string key = KORPdmInstallationKey;
  // The registry calls answer Win32 codes, which must become HRESULTs for keep to tell failure
  // from success. Writing under this root usually needs elevated rights; without them the result
  // is a failure although the factories are registered.
  keep(HRESULT_FROM_WIN32(KORRegSetString(HKEY_LOCAL_MACHINE, key, u"Version", KORPdmAutoWide(options.version))));
  keep(HRESULT_FROM_WIN32(KORRegSetDword(HKEY_LOCAL_MACHINE, key, u"ServicePack", DWORD(options.servicePack))));
  keep(HRESULT_FROM_WIN32(KORRegSetString(HKEY_LOCAL_MACHINE, key, u"InstallPath", KORPdmAutoWide(folder))));
  return hr;
}

HRESULT KORPdmRegisterAutomationFromEnvironment() {
  const char* folder = std::getenv("VANTOREL_INSTALL");
  // An unset and an empty variable are treated alike.
  if (!folder || !*folder) return E_INVALIDARG;
  KORPdmAutomationOptions options;
  options.installationFolder = folder;
  if (const char* password = std::getenv("VANTOREL_DB_PASSWORD")) options.connectionPassword = password;
  // Only the exact text "1" turns the interface on; "true" turns it off. When the variable is
  // unset, the option keeps its default.
  if (const char* ui = std::getenv("VANTOREL_USER_INTERFACE")) options.userInterface = std::string(ui) == "1";
  return KORPdmRegisterAutomation(options);
}

void KORPdmUnregisterAutomation() {
  // The factories go first, so no new application is asked for through them while the running one
  // is withdrawn.
  KORPdmUnregisterFactories();
  Registration& registration = Current();
  if (registration.runningCookie) (void)RevokeActiveObject(registration.runningCookie, nullptr);
  registration.runningCookie = 0;
  // Gives up this module's share of the state; objects that callers still hold keep theirs.
  registration.running.reset();
}

HWND KORPdmMainWindowOf(int32_t usid) {
  Registration& registration = Current();
  if (!registration.running || !RunningApplication()) return nullptr;
  // Looking up with find means that asking for an unknown session does not create an entry. Such a
  // session answers null, the same as when no client runs.
  auto found = registration.running->sessions.find(registration.running->Resolve(usid));
  return found == registration.running->sessions.end() ? nullptr : found->second.mainWindow;
}

KORPdmClient* KORPdmRunningClient() {
  Registration& registration = Current();
  if (!registration.running || !RunningApplication()) return nullptr;
  // A borrowed pointer: the state owns the client, so do not keep it past
  // KORPdmUnregisterAutomation.
  return registration.running->client.get();
}

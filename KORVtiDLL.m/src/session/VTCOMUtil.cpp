// VTCOMUtil binding: the Attach family that walks from the process-wide PDM objects to the object a caller
// needs, and the start or reuse of the PDM client application.
#include "session/VTCOMUtil.h"

#include "session/KORVtiConnectedState.h"
#include "KORVtiDBConnection.h"
#include "KORVtiEnvVariableServices.h"

#include "KORPdmAutomation.h"
#include "KORUIMessageBox.h"
#include "KORVtiPerfoManager.h"
#include "session/VTCOMUtilDetail.h"
#include "WinCom.h"

// These three wrappers are the state the functions below share. The walks to a session or a store
// start at VtCADInterface, which they read but do not bind; VantorelGetObject fills
// KORVtiGlobalApplication, and AttachVtSpecificIntegrationStore fills the specific store.
KORVtiStatic<IVtCADInterface> VtCADInterface;
KORVtiStatic<IVtSpecificIntegrationStore> KORVtiGlobalSpecificIntegrationStore;
KORVtiStatic<IVtApplication> KORVtiGlobalApplication;

namespace VTCOMUtilDetail {

IVtSession ConnectedSession() {
  // The built test comes first, so that the arrow is not used on a static that reports itself not
  // built. Without a bound interface the caller gets an unbound session rather than an error.
  if (!VtCADInterface.IsBuilt() || !VtCADInterface->IsBound()) return IVtSession();
  return VtCADInterface->GetSession();
}

IVtMetaInfo ConnectedMetaInfo() { return ConnectedSession().GetMetaInfo(); }

IVtObject ObjectOf(short classId, long objectId) {
  // No link of this chain is tested here, so the caller has to test the object it gets.
  return ConnectedSession().GetObjectStore().RetrieveObject(classId, objectId);
}

// The module connected, as the look-ups that ask for a connection mean it, with its session at hand.
bool IsConnected() { return KORVtiIsConnected() != 0 && ConnectedSession().IsBound(); }

}  // namespace VTCOMUtilDetail

using namespace VTCOMUtilDetail;

short AttachVtClass(IVtClass& vtClass, short classId) {
  KORVtiPerfoInstance probe("VTCOMUtil", "AttachVtClass");
  // Only the end of the walk is tested: a missing session or meta information has to show as an
  // unbound class.
  IVtClass found = ConnectedMetaInfo().GetVtClass(classId);
  if (!found) return 1;
  // Moving only after the test is what keeps the caller's earlier binding on failure; the
  // functions below use the same local for that reason.
  vtClass = std::move(found);
  return 0;
}

short AttachVtClassByName(IVtClass& vtClass, const KORUnicodeString& className) {
  KORVtiPerfoInstance probe("VTCOMUtil", "AttachVtClassByName");
  IVtMetaInfo meta = ConnectedMetaInfo();
  if (!meta) return 1;
  IVtClass found;
  try {
    // Only the look-up by name is guarded. A PDM error raised while fetching the meta information
    // above still reaches the caller.
    found = meta.GetVtClassByName(className);
  } catch (const KORAutomationError&) {
    return 1;
  }
  if (!found) return 1;
  vtClass = std::move(found);
  return 0;
}

short AttachVtConfig(IVtConfig& config) {
  KORVtiPerfoInstance probe("VTCOMUtil", "AttachVtConfig");
  // A bound interface settles the matter: if its session or configuration is missing the answer is
  // 1, with no fall back to a new configuration object.
  if (VtCADInterface->IsBound()) {
    IVtSession session = VtCADInterface->GetSession();
    if (!session) return 1;
    IVtConfig found = session.GetConfig();
    if (!found) return 1;
    config = std::move(found);
    return 0;
  }
  CLSID clsid{};
  if (FAILED(CLSIDFromProgID(KORPdmProgId::Config, &clsid))) return 1;
  KORDispatchDriver driver;
  try {
    if (FAILED(driver.CreateDispatch(clsid))) return 1;
  } catch (const std::exception&) {
    // Only a creation that throws is shown to the user; a failed HRESULT or an unregistered ProgID
    // gives 1 silently.
    MessageBox(nullptr, "Failed to create IVtConfig object", "Vantorel", MB_OK);
    return 1;
  }
  // Without a configuration object the readers answer defaults; the status says none was bound.
  config.Attach(driver.DetachDispatch());
  return config.IsBound() ? 0 : 1;
}

short AttachVtGUIServices(IVtGUIServices& services) {
  KORVtiPerfoInstance probe("VTCOMUtil", "AttachVtGUIServices");
  // Tested before AttachVantorel, so that no client is started when there is no session to ask
  // services for.
  IVtSession session = ConnectedSession();
  if (!session) return 1;
  AttachVantorel();  // an unbound application answers no services, which the test below catches
  IVtGUIServices found = KORVtiGlobalApplication->GetGUIService(session);
  if (!found) return 1;
  services = std::move(found);
  return 0;
}

short AttachVtIntegrationGUIStore(IVtIntegrationGUIStore& store) {
  KORVtiPerfoInstance probe("VTCOMUtil", "AttachVtIntegrationGUIStore");
  IVtIntegrationGUIStore found = VtCADInterface->GetIntegrationGUIStore();
  if (!found) return 1;
  store = std::move(found);
  return 0;
}

short AttachVtIntegrationStore(IVtIntegrationStore& store) {
  KORVtiPerfoInstance probe("VTCOMUtil", "AttachVtIntegrationStore");
  IVtIntegrationStore found = VtCADInterface->GetIntegrationStore();
  if (!found) return 1;
  store = std::move(found);
  return 0;
}

// The same walk as AttachVtIntegrationStore; a missing store is a failure too, so that no caller takes an
// unbound store for a bound one.
short AttachVtInteg(IVtIntegrationStore& store) {
  KORVtiPerfoInstance probe("VTCOMUtil", "AttachVtInteg");
  return AttachVtIntegrationStore(store);
}

short AttachVtObject(IVtObject& object, short classId) {
  KORVtiPerfoInstance probe("VTCOMUtil", "AttachVtObject");
  IVtObject found = ConnectedSession().GetObjectStore().NewObject(classId);
  if (!found) return 1;
  object = std::move(found);
  return 0;
}

short AttachVtObjects(IVtObjects& objects) {
  KORVtiPerfoInstance probe("VTCOMUtil", "AttachVtObjects");
  IVtObjects found = ConnectedSession().GetObjectStore().NewObjects();
  if (!found) return 1;
  objects = std::move(found);
  return 0;
}

short AttachVtRecordList(IVtRecordList& recordList) {
  KORVtiPerfoInstance probe("VTCOMUtil", "AttachVtRecordList");
  AttachVantorel();  // an unbound application makes no record list, which the test below catches
  // The list comes from the client application and not from the session, so this works without a
  // PDM connection.
  IVtRecordList found = KORVtiGlobalApplication->NewRecordList();
  if (!found) return 1;
  recordList = std::move(found);
  return 0;
}

short AttachVtSessionUtil(IVtSessionUtil& sessionUtil) {
  KORVtiPerfoInstance probe("VTCOMUtil", "AttachVtSessionUtil");
  IVtSession session = ConnectedSession();
  if (!session) return 1;
  KORComPtr<IDispatch> found = session.GetService("VtUtil");
  if (!found) return 1;
  sessionUtil.Attach(std::move(found));
  return 0;
}

short AttachVtSpecificIntegrationStore() {
  KORVtiPerfoInstance probe("VTCOMUtil", "AttachVtSpecificIntegrationStore");
  IVtIntegrationStore store;
  if (AttachVtIntegrationStore(store) != 0) return 1;
  IVtSpecificIntegrationStore found = store.GetSpecificIntegrationStore(KORVtiState->GetApplicationName());
  // The global store is replaced only past this test; on failure it keeps what it held.
  if (!found) return 1;
  *KORVtiGlobalSpecificIntegrationStore = std::move(found);
  return 0;
}

short VantorelGetObject() {
  KORVtiPerfoInstance probe("VTCOMUtil", "VantorelGetObject");
  // An earlier binding is reused at once, without consulting the running object table.
  if (KORVtiGlobalApplication->IsBound()) return 0;
  CLSID clsid{};
  if (FAILED(CLSIDFromProgID(KORPdmProgId::Application, &clsid))) return 3;
  KORComPtr<IUnknown> running;
  if (FAILED(GetActiveObject(clsid, nullptr, running.Out())) || !running) return 3;
  // The running object table hands out a plain IUnknown, while the wrapper calls through
  // IDispatch; an instance without it counts as none running.
  KORComPtr<IDispatch> dispatch = KORComPtr<IDispatch>::Query(running, IID_IDispatch);
  if (!dispatch) return 3;
  KORVtiGlobalApplication->Attach(std::move(dispatch));
  return 0;
}

short AttachVantorel() {
  KORVtiPerfoInstance probe("VTCOMUtil", "AttachVantorel");
  if (VantorelGetObject() == 0) return 0;
  CLSID clsid{};
  // An unregistered ProgID ends here: VantorelGetObject answered 3 for it, and this function turns
  // that into 1.
  if (FAILED(CLSIDFromProgID(KORPdmProgId::Application, &clsid))) return 1;
  // Held until the running instance is bound, so that the new client does not end in between.
  KORDispatchDriver started;
  try {
    if (FAILED(started.CreateDispatch(clsid))) return 1;
  } catch (const std::exception&) {
    MessageBox(nullptr, "Failed to create Vantorel.Application object", "Vantorel", MB_OK);
    return 1;
  }
  // The global is bound through the running object table, not from `started`. If the new client is
  // not registered there yet, the answer is 3 and the global stays unbound.
  return VantorelGetObject();
}

short KORVtiUpdateVtObject(const IVtObject& object) {
  // Decided before any store is looked for, so this path can write where the other would answer 1.
  if (KORVtiEnvVariableServices::RollBackVTUpdate()) return object.Update();
  IVtSession session = VtCADInterface->GetSession();
  IVtObjectStore store = session ? session.GetObjectStore() : IVtObjectStore();
  if (!store) return 1;
  IVtBehavior defaults = store.GetDefaultBehavior();
  // The scripts are switched off on a clone, because changing the store's own default behaviour
  // would affect other updates that use it.
  IVtBehavior behavior = defaults ? defaults.Clone() : IVtBehavior();
  if (!behavior) return 1;
  behavior.SetInvokeScripts(false);
  return object.UpdateEx(behavior);
}

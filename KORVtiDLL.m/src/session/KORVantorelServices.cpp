// Module services of the session layer: two PDM class look-ups, the multisite test, the move of a document
// to the File environment, the report of a PDM failure and the save-interrupted panel.
#include "session/KORVantorelServices.h"

#include "KORDocEnvironment.h"
#include "KORDocInterfaces.h"
#include "KORFile.h"
#include "KORFmuServices.h"
#include "KORFrame.h"
#include "KORHolvaneDocId.h"
#include "KORPath.h"
#include "KORIVtiProvider.h"
#include "KORVtiDlgService.h"
#include "KORVtiEnvVariableServices.h"
#include "KORVtiItemServices.h"
#include "session/KORVtiConnectedState.h"
#include "session/KORVtiPanelStyles.h"
#include "KORVtiFramework.h"
#include "session/VTCOMUtil.h"
#include "session/VTCOMUtilDetail.h"

// Answers questions about PDM classes and vaults, switches single documents between the Holvane
// and File environments, and shows failures to the user. The functions hold no state of their own;
// each look-up fetches what it needs from the current session or the one it is given. Look-ups
// preset their out-parameter to KORVtiNoClassId or -1, so a caller must read the result code and
// the value together. The notification class declared here serves only the switch to the File
// environment.
KORVtiImplementClass(KORVtiDisplayNameChangedNotification, KORImplementation, KORNameModificationNotification,
                     KORNullLateType)

namespace {

// The integration's document behaviours, in the order the look-up walks them.
constexpr const char* kDocumentBehaviors[] = {
    "RQX_KORVA_ANAL",    "RQX_KORVA_CATALOG", "RQX_KORVA_DRAWING",   "RQX_KORVA_MODEL",  "RQX_KORVA_PART",
    "RQX_KORVA_PRODUCT", "RQX_KORVA_PROCESS", "RQX_KORVA_REPRESENT", "RQX_KORVA_INTCOM", "RQX_KORVA_SHEET"};

}  // namespace

// S_OK with KORVtiNoClassId covers both an empty setting and a table name that none of the listed
// classes bears; E_FAIL means that the classes could not be read.
HRESULT KORVantorelServices::Read_SCE_DocumentTableNameForNewFrom(int16_t& classId) {
  classId = KORVtiNoClassId;
  IVtMetaInfo meta = VTCOMUtilDetail::ConnectedMetaInfo();
  if (!meta) return E_FAIL;
  KORUnicodeString table;
  VR_GetPrivateProfileString(KORVtiSettings::DocumentTableNameForNewFrom, table);
  if (table.IsEmpty()) return S_OK;
  IVtClasses classes = meta.GetVtClassesOfType(1);
  if (!classes) return E_FAIL;
  for (long i = 0, n = classes.GetCount(); i < n; ++i) {
    IVtClass vtClass = classes.GetItem(i);
    if (vtClass && vtClass.GetTableName() == table) {
      classId = vtClass.GetClassId();
      break;
    }
  }
  return S_OK;
}

// Finds the one super-class shared by the managed classes of all the document behaviours. Parents
// 10, 10 and 10 give 10; parents 10, 10 and 12 give KORVtiNoClassId, still with S_OK, as does a
// store that manages no class. The value counts only with S_OK, since a failure midway can leave a
// candidate in it.
HRESULT KORVantorelServices::RetrieveCommonDocumentsSuperClassID(int16_t& classId) {
  classId = KORVtiNoClassId;
  IVtSession session = VTCOMUtilDetail::ConnectedSession();
  IVtMetaInfo meta = session ? session.GetMetaInfo() : IVtMetaInfo();
  if (!meta) return E_FAIL;
  // The session's integration store, as every reader of the module binds it.
  IVtIntegrationStore store;
  if (AttachVtInteg(store) != 0) return E_FAIL;
  IVtSpecificIntegrationStore specific = store.GetSpecificIntegrationStore(KORVtiState->GetApplicationName());
  if (!specific) return E_FAIL;
  for (const char* behavior : kDocumentBehaviors) {
    for (short managed : specific.GetManagedClasses(behavior)) {
      IVtClass vtClass = meta.GetVtClass(managed);
      if (!vtClass) return E_FAIL;
      IVtClass parent = vtClass.GetParentClass();
      // A root class is its own super-class.
      const int16_t super = parent ? parent.GetClassId() : vtClass.GetClassId();
      // KORVtiNoClassId also stands for "no candidate yet" during the walk, so the first class
      // found sets the candidate.
      if (classId == KORVtiNoClassId) {
        classId = super;
      } else if (classId != super) {
        // One differing super-class settles the answer, so the remaining behaviours are not
        // walked.
        classId = KORVtiNoClassId;
        return S_OK;
      }
    }
  }
  return S_OK;
}

HRESULT KORVtiCheckMultisiteEnv(const IVtSession& session, int& multisite) {
  multisite = -1;
  if (!session) return E_FAIL;
  // With the check switched off the answer is 0 at once, without asking the session for its vault
  // service.
  if (!KORVtiEnvVariableServices::IsCheckMultiSiteEnvEnabled()) {
    multisite = 0;
    return S_OK;
  }
  IVtVaults vaults;
  vaults.Attach(session.GetService("VantaVaults.VtVaults"));
  if (!vaults) return E_FAIL;
  const bool remote = vaults.HasRemoteVaults();
  IVtConfig config;
  if (AttachVtConfig(config) != 0) return E_FAIL;
  const KORUnicodeString copy = config.GetValue("$Local\\LifeCycleSetUp\\CopyFileFromRemoteVault");
  // Both conditions are needed: remote vaults with "YES" give 1, remote vaults with any other text
  // give 0, and so does "YES" without remote vaults.
  multisite = remote && copy == KORUnicodeString("YES") ? 1 : 0;
  return S_OK;
}

// Acts only on a document in the Holvane environment; any other is left untouched, so a second
// call changes nothing.
void KORVtiSetFileDocEnvironment(const KORDocumentRef& document) {
  if (!document || document->GetDocEnvironment() != KORHolvaneEnvironmentName) return;
  const std::shared_ptr<KORDocEnvironment> file = KORDocEnvManager::GetEnvironment("File");
  if (!file) return;
  // Taken before the switch, because the notification at the end needs the name the document had
  // until now.
  const std::string displayName = document->GetDisplayName();
  document->SetDocEnvironment(file->GetName());
  // In the File environment a document is known by its path.
  document->SetStorageName({});
  // Read again after the reset above, so that the path tested is the one the document gives in its
  // new environment.
  const KORUnicodeString path = KORUnicodeString::FromUTF8(document->GetStorageName());
  KORUnicodeString real;
  // A path that cannot be resolved, as for a missing file, is tested as it stands.
  if (KORGetRealPath(path, real) != 0) real = path;
  if (KORFileAccess(real, KORFileExists) == -1) {
    // Nothing on disk holds it any more: only a new save keeps its content.
    document->SetDirty(1);
    document->SetSaveFlag(0);
  }
  KORFrmEditorRef editor;
  if (SUCCEEDED(KORAfrGetEditorFromDocument(document, editor)) && editor)
    KORFmuServices::UpdateWindowName(document, editor);
  KORBaseUnknown* object = document->GetObject();
  if (KORIDocModificationEvents_var events(object); events)
    KORSendNotification<KORVtiDisplayNameChangedNotification>(object, [&](KORVtiDisplayNameChangedNotification& n) {
      n.SetDocument(document);
      // The same name goes in as old and new: listeners are told to refresh, not that the name
      // differs.
      n.SetNames(displayName, displayName);
    });
}

// The way back from the File environment: the identifier is computed from the storage name, and
// when that fails the document keeps its present environment.
void KORVtiPutDocumentInHolvaneEnv(const KORDocumentRef& document) {
  if (!document) return;
  KORIDocId id;
  if (SUCCEEDED(KORHolvaneDocId::ComputeIdentifier(KORUnicodeString::FromUTF8(document->GetStorageName()), id)))
    PutHolvaneEnv(document, id);
}

// Without a current engine, or with one that offers no KORIVtiProvider, nothing is reported.
void KORVtiReportFatalException(const KORUnicodeString& title) {
  KORIVtiEngineInt_var engine;
  if (FAILED(KORVtiGetCurrentEngine(engine))) return;
  KORIVtiProvider_var provider(engine.get());
  if (provider) provider->CatchFatalException(title);
}

void KORVtiDisplaySaveInterrupted() {
  // The PDM's own reason, when it refused the save, is told with the panel's text.
  KORUnicodeString reason;
  // Building and binding are tested before the call, and an exception counts as no reason, so that
  // the panel still appears when the PDM can no longer answer.
  try {
    if (VtCADInterface.IsBuilt() && VtCADInterface->IsBound()) reason = VtCADInterface->GetLastRefusal();
  } catch (const KORAutomationError&) {
    reason = KORUnicodeString();
  }
  if (reason.IsEmpty()) {
    KORVtiDisplayPanel("Vantorel Save Interrupted", KORVtiErrorPanel, KORVtiMainCatalog, "SaveInterrupted.Title",
                       "Vantorel Save Interrupted", "SaveInterrupted.Text", "Error during save operation", nullptr,
                       KORUnicodeString());
    return;
  }
  KORVtiDisplayPanel("Vantorel Save Interrupted", KORVtiErrorPanel, KORVtiMainCatalog, "SaveInterruptedReason.Title",
                     "Vantorel Save Interrupted", "SaveInterruptedReason.Text", "Error during save operation: /p1",
                     nullptr, reason);
}

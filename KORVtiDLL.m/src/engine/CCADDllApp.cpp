// CCADDllApp: the host events the subscriber carries to the PDM side, and its share of a connect and a
// disconnect (the session's document events it subscribes to while connected).
#include "engine/CCADDllApp.h"
#include "engine/KORVtiVtEventsServices.h"
#include "lifecycle/KORVtiCOOTFlyManager.h"

#include "KORVtiOperationAndOptionsManager.h"
#include "mapping/KORVtiMappingDocManager.h"

#include "KORCacheSetting.h"
#include "KORDisconnectionManager.h"
#include "KORDocEnvironment.h"
#include "KORDocInterfaces.h"
#include "KORDocumentServices.h"
#include "KOREDBItemIntAdapter.h"
#include "items/KOREZELVtiDBItem.h"
#include "KORFileMenuEndOpenDocDispatcher.h"
#include "KORHolvaneDocId.h"
#include "KORIHolvaneDocEnv.h"
#include "KORPath.h"
#include "KORSessionRollCmd.h"
#include "session/KORVantorelServices.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "KORVtiEnvVariableServices.h"
#include "open/KORVtiEnvironmentCheck.h"
#include "session/KORVtiFeatureSwitches.h"
#include "session/KORVtiOptions.h"
#include "KORVtiItemManager.h"
#include "display/KORVtiMasks.h"
#include "open/KORVtiOnInitializeDocument.h"
#include "open/KORVtiOpenCopyFailures.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiTraces.h"
#include "KORVtiUnloadServices.h"
#include "session/KORVtiWindowsUtility.h"
#include "WinCom.h"
#include "ZELEngine.h"

#include <algorithm>

KORVtiImplementClass(CCADDllApp, KORImplementation, KOREventSubscriber, KORNullLateType)

KORVtiStatic<CCADDllApp> KORVtiCADDllApp;

CCADDllApp::CCADDllApp() {
  // The connected state lives as long as the subscriber, so that the table of static objects stays as it is.
  KORVtiState.Construct();
  KORVtiConnectedNotice.Subscribe([] { KORVtiCADDllApp->SubscribeAtConnection(); });
  KORVtiDisconnectedNotice.Subscribe([] { KORVtiCADDllApp->UnsubscribeAtDisconnection(); });
  AddCallback(KORDisconnectionManager::GetManager(), KORDisconnectionNotification::ClassName(),
              &CCADDllApp::KORVADisconnectionCB, nullptr);
}

CCADDllApp::~CCADDllApp() {
  RemoveCallbacksOn(KORDisconnectionManager::GetManager(), KORDisconnectionNotification::ClassName());
  KORVtiState.Destroy();
}

namespace {

// The session when it publishes the document life events.
KORSession* LifeEventsSession() {
  KORSession* session = KORSession::GetPtrSession();
  return session && KORIDocLifeEvents_var(session) ? session : nullptr;
}

KORDocumentRef DocumentOf(KORNotification* notification) {
  auto* about = dynamic_cast<KORDocNotification*>(notification);
  return about ? about->GetDocument() : nullptr;
}

// Runs `act` on every item of the document that answers the PDM identity interface.
template <class Act>
void ForEachItemInPDM(const KORDocumentRef& document, Act&& act) {
  KORListValKORBaseUnknown_var items;
  if (FAILED(KORVtiGetAllDBItemOfDocument(document, items))) return;
  for (int i = 1; i <= items.Size(); ++i)
    if (KORIDBItemInPDM_var item(items[i].get()); item) act(*item);
}

// Removes from the item manager the item it keeps under that name, if any.
void ForgetItemKeptFor(const KORUnicodeString& name) {
  KORIDBItemInt_var item;
  if (SUCCEEDED(KORVtiItemManager::GetDocDescriptor(name, item, 0)) ||
      SUCCEEDED(KORVtiItemManager::GetFileDescriptor(name, item, 0)))
    KORVtiItemManager::DeleteItem(item);
}

}  // namespace

void CCADDllApp::SubscribeAtConnection() {
  if (KORSession* session = LifeEventsSession()) {
    KORIDocLifeEvents_var events(session);
    AddCallback(session, events->GetCreateDocumentEvent(), &CCADDllApp::CreateDocumentCB, nullptr);
    AddCallback(session, events->GetEndOpenTransactionEvent(), &CCADDllApp::EndOpenTransactionCB, nullptr);
    AddCallback(session, events->GetCloseDocTransactionEvent(), &CCADDllApp::CloseDocTransactionCB, nullptr);
    AddCallback(session, events->GetReplaceUUIDsEvent(), &CCADDllApp::ReplaceUUIDsCB, nullptr);
  }
  AddCallback(KORFileMenuEndOpenDocDispatcher::Get(), KORFileMenuEndOpenDocNotification::ClassName(),
              &CCADDllApp::FileMenuEndOpenCB, nullptr);
}

void CCADDllApp::UnsubscribeAtDisconnection() {
  if (KORSession* session = LifeEventsSession()) {
    KORIDocLifeEvents_var events(session);
    RemoveCallbacksOn(session, events->GetCreateDocumentEvent());
    RemoveCallbacksOn(session, events->GetEndOpenTransactionEvent());
    RemoveCallbacksOn(session, events->GetReplaceUUIDsEvent());
  }
  // Documents recorded by an open that the disconnection cut short would otherwise be held, and initialised
  // by the end of some later open, long after they may have left the session.
  _recordedDocuments.clear();
  // The next connection may be to a PDM that numbers its operations otherwise.
  KORVtiVtEventsServices::ResetOperationIDList();
}

void CCADDllApp::AddDBPropertyCallbacks(const KORDocumentRef& document) {
  if (KORVtiIsDocValidForVantorel(document) < 0) return;
  KORBaseUnknown* object = document->GetObject();
  if (KORIDBProperty_var property(object); property)
    AddCallback(object, property->GetModificationEvent(), &CCADDllApp::FirstModifOnDocCB, nullptr);
}

void CCADDllApp::AddDocumentCallbacks(const KORDocumentRef& document) {
  if (KORVtiIsDocValidForVantorel(document) < 0) return;
  KORBaseUnknown* object = document->GetObject();
  KORIDocModificationEvents_var events(object);
  if (!events) return;
  AddCallback(object, events->GetNameChangeEvent(), &CCADDllApp::NameChangeDocCB, nullptr);
  AddCallback(object, KORVtiUnloadReloadManager::VTI_ChangeOfPointedRevisionMaybe(),
              &CCADDllApp::ChangeOfPointedRevisionMaybeCB, nullptr);
  AddCallback(object, events->GetFirstModificationEvent(), &CCADDllApp::FirstModifOnDocCB, nullptr);
}

void CCADDllApp::AddHolvaneDocumentCallback(const KORDocumentRef& document) {
  if (!document) return;
  KORBaseUnknown* object = document->GetObject();
  if (KORIDocModificationEvents_var events(object); events)
    AddCallback(object, events->GetNameChangeEvent(), &CCADDllApp::HolvaneDocNameChangeCB, nullptr);
}

void CCADDllApp::RemoveDocumentCallbacks(const KORDocumentRef& document) {
  if (KORVtiIsDocValidForVantorel(document) < 0) return;
  KORBaseUnknown* object = document->GetObject();
  if (KORIDocModificationEvents_var events(object); events) {
    RemoveCallbacksOn(object, events->GetNameChangeEvent());
    RemoveCallbacksOn(object, KORVtiUnloadReloadManager::VTI_ChangeOfPointedRevisionMaybe());
    RemoveCallbacksOn(object, events->GetFirstModificationEvent());
  }
  if (KORIDBProperty_var property(object); property) RemoveCallbacksOn(object, property->GetModificationEvent());
}

void CCADDllApp::DisplaySaveInterrupted() { KORVtiDisplaySaveInterrupted(); }

void CCADDllApp::ResetDBItemsOfDocument(const KORDocumentRef& document) {
  ForEachItemInPDM(document, [](KORIDBItemInPDM& item) { item.ResetAll(); });
}

void CCADDllApp::CreateDocumentCB(KORBaseUnknown*, KORNotification* notification, void*) {
  KORDocumentRef document = DocumentOf(notification);
  if (KORVtiIsDocValidForVantorel(document) < 0) return;
  KORVtiPerfoInstance probe("CCADDllApp", "CreateDocumentCB");
  try {
    if (UseHolvaneDocEnvMode(-1) != 0) KORVtiPutDocumentInHolvaneEnv(document);
    if (KORIsOpenStarted() >= 0) {
      if (std::find(_recordedDocuments.begin(), _recordedDocuments.end(), document) == _recordedDocuments.end())
        _recordedDocuments.push_back(document);
    } else {
      KORVtiOnInitializeDocument(document);
    }
    KORVtiRestorePDMViewWindows();
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException("CCADDllApp::CreateDocumentCB");
  }
}

void CCADDllApp::EndOpenTransactionCB(KORBaseUnknown*, KORNotification*, void*) {
  // A refusal belongs to the open that made it: one the File menu did not end is not carried to the next.
  _refusedDocument = nullptr;
  KORVtiOpenCopyFailures::Tell();
  if (_recordedDocuments.empty()) return;
  KORVtiPerfoInstance probe("CCADDllApp", "EndOpenTransactionCB");
  const std::vector<KORDocumentRef> recorded = std::exchange(_recordedDocuments, {});
  try {
    // Every document reads its properties once for all the initialisations.
    KORVtiAttributeCacheModeGuard cacheMode;
    // The document the user opened comes last; only it is checked, and a refusal unloads it at the end of
    // the File-menu open.
    const KORDocumentRef& opened = recorded.back();
    if (KORIDBItemInt_var item(opened->GetObject()); item && KORVtiCheckKORVAEnvironmentOnOpen(item) == 0)
      _refusedDocument = opened;
    KORSession* session = KORSession::GetPtrSession();
    std::vector<KORDocumentRef> initialised;
    for (const KORDocumentRef& document : recorded)
      // An open that failed took its documents out of the session again: nothing to set up for them.
      if (session && session->Contains(document)) {
        KORVtiOnInitializeDocument(document);
        initialised.push_back(document);
      }
    KORVtiOpenCopyFailures::TellMissingPointedFiles(initialised);
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException("CCADDllApp::EndOpenTransactionCB");
  }
}

void CCADDllApp::FileMenuEndOpenCB(KORBaseUnknown*, KORNotification*, void*) {
  KORVtiPerfoInstance probe("CCADDllApp", "FileMenuEndOpenCB");
  GetTraceVtiVB().Write(4, "-->CCADDllApp::FileMenuEndOpenCB");
  // Documents the open unloaded come back; the links the reroute changed count as modifications only when
  // links are not part of the PDM dirtiness and the reset was switched off.
  const int resetDirty =
      KORVtiOptions::GetDBLD() == KORVtiOptions::NoLink && KORVtiEnvVariableServices::SkipResetDirty() ? 0 : 1;
  KORVtiUnloadReloadManager::SetDocEnv(0);
  std::vector<std::string> reopened;
  (void)KORVtiUnloadReloadManager::RerouteAndAccess(reopened, resetDirty);
  // The mapping after a check out or release started in the PDM waits for the documents it opened.
  if (KORVtiOperationAndOptionsManager::GetMapTodoAfterCORelease()) {
    int mappingDirty = 0;
    (void)KORVtiMappingDocManager::MapRecordedDocuments(mappingDirty);
    KORVtiOperationAndOptionsManager::SetMapTodoAfterCORelease(0);
  }
  if (KORDocumentRef refused = std::exchange(_refusedDocument, nullptr)) {
    KORSession* session = KORSession::GetPtrSession();
    if (session && session->Contains(refused)) KORVtiUnload(refused, 0);
  }
  KORVtiSuppressEnvironmentCheckOnOpen(0);
  if (KORVtiState->IsConnected() && KORVtiUseUI()) KORVtiWindowsUtility::SetKORVAWindowPosition();
  GetTraceVtiVB().Write(4, "<--CCADDllApp::FileMenuEndOpenCB");
}

void CCADDllApp::FirstModifOnDocCB(KORBaseUnknown*, KORNotification* notification, void*) {
  KORDocumentRef document = DocumentOf(notification);
  if (!document) return;
  KORVtiPerfoInstance probe("CCADDllApp", "FirstModifOnDocCB");
  try {
    // The item the manager keeps for the file stands for the file as it was: a modified document is not it.
    if (!KORVtiEnvVariableServices::RollBackDeleteFileDocDescOnFirstModify() && KORGetDocumentDirtyStatus(document) == 3)
      ForgetItemKeptFor(KORUnicodeString::FromUTF8(document->GetStorageName()));
    (void)KORVtiCOOTFlyManager::AddDoc(document);
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException("CCADDllApp::FirstModifOnDocCB");
  }
}

void CCADDllApp::NameChangeDocCB(KORBaseUnknown*, KORNotification* notification, void*) {
  auto* change = dynamic_cast<KORNameModificationNotification*>(notification);
  if (!change || dynamic_cast<KORVtiDisplayNameChangedNotification*>(notification)) return;
  KORDocumentRef document = change->GetDocument();
  if (!document || KOREDBItemIntAdapter::GetChildrenLoadMode()) return;
  // A roll of the session gives the documents it reloads their names again: they stay the files they were.
  if (KORSessionRollCmd* roll = KORSessionRollCmd::PtrRollCmd(); roll && roll->GetState() == KORSessionRollCmd::kReloading)
    return;
  const KORUnicodeString newName = KORUnicodeString::FromUTF8(change->GetNewName());
  KORUnicodeString oldPath, newPath;
  if (KORGetRealPath(KORUnicodeString::FromUTF8(change->GetOldName()), oldPath) != 0 ||
      KORGetRealPath(newName, newPath) != 0)
    return;
  if (KORVtiIsPathValidForVantorel(oldPath) < 0 && KORVtiIsPathValidForVantorel(newPath) < 0) return;
  if (oldPath == newPath) return;
  KORVtiPerfoInstance probe("CCADDllApp", "NameChangeDocCB");
  try {
    // The document is another file now: what the items knew of the PDM object of the old one is void.
    const bool holvaneName = IsAHolvaneIdentifier(newName);
    ForEachItemInPDM(document, [holvaneName](KORIDBItemInPDM& item) {
      item.ResetAll();
      if (!holvaneName) item.SetState(-1);
      item.SetDBLinks(KORRawCollint(), KORRawCollint(), KORRawCollint());
    });
    KORVtiUpdateMasks(document);
    KORVtiResetCmdHeaders();
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException("CCADDllApp::NameChangeDocCB");
  }
}

void CCADDllApp::HolvaneDocNameChangeCB(KORBaseUnknown*, KORNotification* notification, void*) {
  KORDocumentRef document = DocumentOf(notification);
  if (KORVtiIsDocValidForVantorel(document) < 0) return;
  // A document that left the Holvane environment no longer stands for a PDM object.
  if (document->GetDocEnvironment() != KORHolvaneEnvironmentName) ResetDBItemsOfDocument(document);
}

void CCADDllApp::ChangeOfPointedRevisionMaybeCB(KORBaseUnknown*, KORNotification* notification, void*) {
  KORDocumentRef document = DocumentOf(notification);
  if (KORVtiIsDocValidForVantorel(document) < 0) return;
  KORVtiPerfoInstance probe("CCADDllApp", "ChangeOfPointedRevisionMaybeCB");
  try {
    ForEachItemInPDM(document, [](KORIDBItemInPDM& item) {
      int state = -1;
      // Asking recomputes the link dirtiness the item caches.
      if (SUCCEEDED(item.GetState(state)) && (state == KORPdmState::CheckedIn || state == KORPdmState::Released))
        item.IsDBLinksDirty();
    });
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException("CCADDllApp::ChangeOfPointedRevisionMaybeCB");
  }
}

void CCADDllApp::CloseDocTransactionCB(KORBaseUnknown*, KORNotification* notification, void*) {
  KORDocumentRef document = DocumentOf(notification);
  if (!document || KORUnicodeString::FromUTF8(document->GetType()).ToLower() != KORUnicodeString("cgr")) return;
  KORVtiPerfoInstance probe("CCADDllApp", "CloseDocTransactionCB");
  try {
    // The part file the CGR represents: its name up to and with the last ".KORPart".
    const KORUnicodeString storageName = KORUnicodeString::FromUTF8(document->GetStorageName());
    const int start = std::max(storageName.SearchLastChar(u'\\'), storageName.SearchLastChar(u'/')) + 1;
    const int end = storageName.SearchLast(".KORPart");
    if (end < start) return;
    const KORUnicodeString partFile = storageName.SubString(start, end - start + 8);
    if (partFile.IsEmpty()) return;
    auto environment = KORDocEnvManager::GetEnvironment(KORHolvaneEnvironmentName);
    if (auto* tables = dynamic_cast<KORIHolvaneDocEnv*>(environment.get())) tables->CleanFile(partFile, 0);
    // A CGR of the host's cache stands for the part file: the item kept for that file describes it no more.
    if (!KORVtiEnvVariableServices::RollBackCleanHTDuringCloseDoc()) {
      const std::unique_ptr<KORCacheSetting> cache = KORCacheSetting::CreateCacheSetting();
      if (cache && !cache->GetLocalPath().IsEmpty() && storageName.Search(cache->GetLocalPath()) >= 0)
        ForgetItemKeptFor(partFile);
    }
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException("CCADDllApp::CloseDocTransactionCB");
  }
}

void CCADDllApp::ReplaceUUIDsCB(KORBaseUnknown*, KORNotification* notification, void*) {
  auto* replaced = dynamic_cast<KORReplaceUUIDsNotification*>(notification);
  if (!replaced) return;
  for (const KORDocumentRef& document : replaced->GetListOfDocuments())
    if (KORVtiIsDocValidForVantorel(document) >= 0) ResetDBItemsOfDocument(document);
}

void CCADDllApp::KORVADisconnectionCB(KORBaseUnknown*, KORNotification*, void*) {
  if (!KORVtiState->IsConnected()) return;
  const bool comOpened = SUCCEEDED(CoInitialize(nullptr));
  try {
    KORIVtiEngineInt_var engine;
    if (SUCCEEDED(KORVtiGetCurrentEngine(engine)))
      engine->Disconnect();
    else
      KORVtiDisconnectVantorel();
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException("CCADDllApp::KORVADisconnectionCB");
  }
  if (comOpened) CoUninitialize();
}

// CCADDllApp: the module's one host-event subscriber; it carries the host's session and document events to
// the PDM side (documents set up after an open, renames, first modifications, closed CGRs, new UUIDs) and
// turns the host's disconnection notification into a PDM disconnect. The connected state it answers for
// (connected flag, batch flag, default work folder, application name, the PDM's CAD file types, the excluded
// classes) is the session layer's KORVtiConnectedState, which the subscriber builds with itself.
#pragma once

#include "KORDocument.h"
#include "KOREventSubscriber.h"
#include "KORListVal.h"
#include "KORUnicodeString.h"
#include "KORVtiStatic.h"
#include "session/KORVtiConnectedState.h"
#include "WinHResult.h"

#include <memory>
#include <vector>

class CCADDllApp : public KOREventSubscriber {
  KORDeclareClass
 public:
  // Subscribes to the host's disconnection notification for the life of the object.
  CCADDllApp();
  ~CCADDllApp() override;

  // The connected state, answered from the session layer's KORVtiState.
  int IsConnected() const { return KORVtiState->IsConnected(); }
  unsigned char GetBatchMode() const { return KORVtiState->GetBatchMode(); }
  void SetBatchModeFlag(unsigned char on) { KORVtiState->SetBatchModeFlag(on); }
  const KORUnicodeString& GetDefaultWorkFolder() const { return KORVtiState->GetDefaultWorkFolder(); }
  void SetDefaultWorkFolder(KORUnicodeString folder) { KORVtiState->SetDefaultWorkFolder(std::move(folder)); }
  const KORUnicodeString& GetApplicationName() const { return KORVtiState->GetApplicationName(); }

  // After a successful connect: the connected state read (KORVtiConnectedState::InitAtConnection), whose
  // notice subscribes the session's document events and the File menu's end of open.
  void InitAtConnection() { KORVtiState->InitAtConnection(); }
  // The connected state cleared; its notice removes the session's create, end-of-open and UUID
  // subscriptions. The close-document and end-of-File-open subscriptions stay until the next connection.
  void ResetOnDisconnect() { KORVtiState->ResetOnDisconnect(); }

  HRESULT AddSupportedComponentTypes() { return KORVtiState->AddSupportedComponentTypes(); }
  void GetComponentTypesOfClass(const KORUnicodeString& className, KORListValKORUnicodeString& types) const {
    KORVtiState->GetComponentTypesOfClass(className, types);
  }
  void GetClassesOfBehavior(const KORUnicodeString& behavior, KORListValKORUnicodeString& classes) const {
    KORVtiState->GetClassesOfBehavior(behavior, classes);
  }
  HRESULT GetClassesOfComponentType(const KORUnicodeString& typeName, KORListValKORUnicodeString& classes) const {
    return KORVtiState->GetClassesOfComponentType(typeName, classes);
  }
  HRESULT IsSupportedBehavior(const KORUnicodeString& behavior) const {
    return KORVtiState->IsSupportedBehavior(behavior);
  }
  void ReadExcludedClasses() { KORVtiState->ReadExcludedClasses(); }
  void GetExcludedClasses(KORListValKORUnicodeString& classes) const { KORVtiState->GetExcludedClasses(classes); }

  // Subscriptions to a document's events, for documents the PDM can hold (AddHolvaneDocumentCallback: any).
  void AddDBPropertyCallbacks(const KORDocumentRef& document);
  void AddDocumentCallbacks(const KORDocumentRef& document);
  void AddHolvaneDocumentCallback(const KORDocumentRef& document);
  // Every subscription of the subscriber to the document's events.
  void RemoveDocumentCallbacks(const KORDocumentRef& document);

  // The panel that tells the user a save was interrupted (KORVtiDisplaySaveInterrupted).
  void DisplaySaveInterrupted();
  // Forgets the PDM identity every item of the document buffers.
  void ResetDBItemsOfDocument(const KORDocumentRef& document);

  // Callbacks.
  void KORVADisconnectionCB(KORBaseUnknown* publisher, KORNotification* notification, void* data);
  void CreateDocumentCB(KORBaseUnknown* publisher, KORNotification* notification, void* data);
  void EndOpenTransactionCB(KORBaseUnknown* publisher, KORNotification* notification, void* data);
  void FileMenuEndOpenCB(KORBaseUnknown* publisher, KORNotification* notification, void* data);
  void FirstModifOnDocCB(KORBaseUnknown* publisher, KORNotification* notification, void* data);
  void NameChangeDocCB(KORBaseUnknown* publisher, KORNotification* notification, void* data);
  void HolvaneDocNameChangeCB(KORBaseUnknown* publisher, KORNotification* notification, void* data);
  void ChangeOfPointedRevisionMaybeCB(KORBaseUnknown* publisher, KORNotification* notification, void* data);
  void CloseDocTransactionCB(KORBaseUnknown* publisher, KORNotification* notification, void* data);
  void ReplaceUUIDsCB(KORBaseUnknown* publisher, KORNotification* notification, void* data);

  // Documents created while an open runs, waiting for its end; the document whose open was declined.
  const std::vector<KORDocumentRef>& GetRecordedDocuments() const { return _recordedDocuments; }
  const KORDocumentRef& GetRefusedDocument() const { return _refusedDocument; }

 private:
  // The connection's notices: the session's document events and the File menu's end of open subscribed
  // at a connect, the first three removed again at a disconnect.
  void SubscribeAtConnection();
  void UnsubscribeAtDisconnection();

  std::vector<KORDocumentRef> _recordedDocuments;
  KORDocumentRef _refusedDocument;
};

// The subscriber, a static object built when KORVtiDLL loads.
extern KORVtiStatic<CCADDllApp> KORVtiCADDllApp;

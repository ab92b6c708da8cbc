// CCADDllApp: the module's one host-event subscriber; it holds the connected state the whole module asks
// (connected flag, batch flag, default work folder, application name, the PDM's CAD file types, the excluded
// classes), carries the host's session and document events to the PDM side (documents set up after an open,
// renames, first modifications, closed CGRs, new UUIDs) and turns the host's disconnection notification into
// a PDM disconnect.
#pragma once

#include "KORDocument.h"
#include "KOREventSubscriber.h"
#include "KORListVal.h"
#include "KORUnicodeString.h"
#include "KORVtiStatic.h"
#include "WinHResult.h"

#include <memory>
#include <vector>

class IVtCadFileType;

// One CAD file type of the PDM: its component-type name, the classes it manages and its integration behaviour.
class KORVtiSupportedComponentType {
 public:
  explicit KORVtiSupportedComponentType(KORUnicodeString name) : _name(std::move(name)) {}
  virtual ~KORVtiSupportedComponentType() = default;
  // 0, or E_FAIL when the PDM failed while reading the collection.
  HRESULT ReadManagedClasses(const IVtCadFileType& fileType);
  int GetManagedClasses(KORListValKORUnicodeString& classes) const {
    classes = _managedClasses;
    return 0;
  }
  int GetClassName(KORUnicodeString& name) const {
    name = _name;
    return 0;
  }
  const KORUnicodeString& GetBehavior() const { return _behavior; }
  void SetBehavior(KORUnicodeString behavior) { _behavior = std::move(behavior); }

 private:
  KORListValKORUnicodeString _managedClasses;
  KORUnicodeString _name;
  KORUnicodeString _behavior;
};

class CCADDllApp : public KOREventSubscriber {
  KORDeclareClass
 public:
  // Subscribes to the host's disconnection notification for the life of the object.
  CCADDllApp();
  ~CCADDllApp() override;

  int IsConnected() const { return _connected; }
  unsigned char GetBatchMode() const { return _batchMode; }
  void SetBatchModeFlag(unsigned char on) { _batchMode = on; }
  const KORUnicodeString& GetDefaultWorkFolder() const { return _defaultWorkFolder; }
  void SetDefaultWorkFolder(KORUnicodeString folder) { _defaultWorkFolder = std::move(folder); }
  const KORUnicodeString& GetApplicationName() const { return _applicationName; }

  // After a successful connect: connected flag on, the PDM profile settings, the CAD file types, the
  // excluded classes, the session's document events and the File menu's end of open.
  void InitAtConnection();
  // Connected flag off, the session's create, end-of-open and UUID subscriptions removed, CAD file types
  // forgotten. The close-document and end-of-File-open subscriptions stay until the next connection.
  void ResetOnDisconnect();

  HRESULT AddSupportedComponentTypes();
  // Appends the component-type names of every file type managing the class.
  void GetComponentTypesOfClass(const KORUnicodeString& className, KORListValKORUnicodeString& types) const;
  void GetClassesOfBehavior(const KORUnicodeString& behavior, KORListValKORUnicodeString& classes) const;
  HRESULT GetClassesOfComponentType(const KORUnicodeString& typeName, KORListValKORUnicodeString& classes) const;
  HRESULT IsSupportedBehavior(const KORUnicodeString& behavior) const;

  // The classes of section "EXCLUDECLASSES" of the INI file the skip-save-of-non-loaded-documents switch
  // names; read while none are known.
  void ReadExcludedClasses();
  // Copies them when there are any; `classes` is left as it is otherwise.
  void GetExcludedClasses(KORListValKORUnicodeString& classes) const;

  // Subscriptions to a document's events, for documents the PDM can hold (AddHolvaneDocumentCallback: any).
  void AddDBPropertyCallbacks(const KORDocumentRef& document);
  void AddDocumentCallbacks(const KORDocumentRef& document);
  void AddHolvaneDocumentCallback(const KORDocumentRef& document);
  // Every subscription of the subscriber to the document's events.
  void RemoveDocumentCallbacks(const KORDocumentRef& document);

  // The panel that tells the user a save was interrupted.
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
  unsigned char _batchMode = 0;
  KORUnicodeString _defaultWorkFolder;
  KORUnicodeString _applicationName;
  std::vector<std::unique_ptr<KORVtiSupportedComponentType>> _componentTypes;
  KORListValKORUnicodeString _excludedClasses;
  std::vector<KORDocumentRef> _recordedDocuments;
  int _connected = 0;
  KORListValKORUnicodeString _behaviors;
  KORDocumentRef _refusedDocument;
};

// The subscriber, a static object built when KORVtiDLL loads.
extern KORVtiStatic<CCADDllApp> KORVtiCADDllApp;

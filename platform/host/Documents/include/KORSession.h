// KORSession: the current host session, its documents in order, its events, its life-cycle objects (removed
// when the session ends), the slot of the PDM-integration engine manager, load mode and recorded redraws.
#pragma once

#include "KORDocument.h"
#include "KORLifeCycleObject.h"
#include "KORUndo.h"

#include <WinHResult.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// An object whose Remove runs when the session ends (the module's caches, its connection).
class KORSessionLifeCycleObject {
 public:
  virtual ~KORSessionLifeCycleObject() = default;
  virtual void Remove() = 0;
};

class KORSession : public KORBaseUnknown {
  KORDeclareClass
 public:
  // The current session; null when none was created or it has ended.
  static KORSession* GetPtrSession();
  // Ends the current session, if any, and makes a new one current.
  static KORSession& Create(const std::string& name = "KORVA_Session");
  // Life-cycle objects are removed in the order they came, then the documents leave, newest first.
  static void End();

  ~KORSession() override;
  KORSession(const KORSession&) = delete;
  KORSession& operator=(const KORSession&) = delete;

  const std::string& GetName() const { return _name; }
  const std::vector<KORDocumentRef>& GetDocuments() const { return _documents; }
  bool Contains(const KORDocumentRef& document) const { return document && _members.count(document.get()) > 0; }
  // The document of that (normalised) path; null when none.
  KORDocumentRef FindDocumentByPath(const std::string& path) const;
  // The first document, in session order, of that environment and storage name (and type, ignoring case,
  // unless empty); null when none.
  KORDocumentRef FindDocumentByIdentity(const std::string& environment, const std::string& storageName,
                                        const std::string& type) const;
  // The session is the publisher of KORCreateDocumentNotification, KOREndOpenTransactionNotification,
  // KORCloseDocTransactionNotification and KORReplaceUUIDsNotification; it answers KORIDocLifeEvents.
  const char* GetCreateDocumentEvent() { return "KORCreateDocumentNotification"; }
  const char* GetEndOpenTransactionEvent() { return "KOREndOpenTransactionNotification"; }
  const char* GetCloseDocTransactionEvent() { return "KORCloseDocTransactionNotification"; }
  const char* GetReplaceUUIDsEvent() { return "KORReplaceUUIDsNotification"; }
  KORUndoLog& Undo() { return _undo; }

  void AddLifeCycleObject(std::shared_ptr<KORSessionLifeCycleObject> object);
  HRESULT RemoveLifeCycleObject(const std::shared_ptr<KORSessionLifeCycleObject>& object);
  // A component object answering LifeCycleObject, held (by a reference) in the same list; its remove(0)
  // runs when the session ends. A null handle is refused.
  HRESULT AddLifeCycleObject(const LifeCycleObject_var& object);
  HRESULT RemoveLifeCycleObject(const LifeCycleObject_var& object);
  std::size_t LifeCycleObjectCount() const { return _lifeCycle.size(); }

  // The PDM-integration layer's engine manager, held for the session's life.
  void SetEngineManager(KORBaseUnknown_var manager) { _engineManager = std::move(manager); }
  const KORBaseUnknown_var& GetEngineManager() const { return _engineManager; }

  // 0 loads the documents a document points to with it; 1 opens the document alone.
  int GetLoadMode() const { return _loadMode; }
  void SetLoadMode(int mode) { _loadMode = mode; }

  // Display names of the documents that asked to be drawn again, in order.
  const std::vector<std::string>& GetRecordedRedraws() const { return _redraws; }

  // Used by the document services.
  void AddDocument(const KORDocumentRef& document);
  void RemoveDocument(const KORDocumentRef& document);
  std::string NextDefaultName(const std::string& type);
  void RecordRedraw(const KORDocumentRef& document);
  // A document of the session now lies at another path: the index follows, waiting links bind.
  void PathChanged(const KORDocumentRef& document, const std::string& oldPath);
  // A document's environment or storage name changed from these: the identity index follows.
  void IdentityChanged(const KORDocument& document, const std::string& oldEnvironment, const std::string& oldStorageName);
  int& OpenDepth() { return _openDepth; }
  std::vector<KORDocumentRef>& CreatedInOpen() { return _createdInOpen; }

 private:
  explicit KORSession(std::string name) : _name(std::move(name)) {}
  void EndItself();

  std::string _name;
  void BindWaitingFor(const KORDocumentRef& document);
  void Index(const KORDocumentRef& document);
  void IndexIdentity(const KORDocument& document);
  void UnindexIdentity(const KORDocument& document, const std::string& environment, const std::string& storageName);

  std::vector<KORDocumentRef> _documents;
  // Indexes that keep large assemblies linear: members, paths, and documents whose links wait for a path.
  std::unordered_set<const KORDocument*> _members;
  std::unordered_map<std::string, std::weak_ptr<KORDocument>> _byPath;
  // Members by environment and storage name; several share a key only when two documents share a name.
  std::unordered_map<std::string, std::vector<const KORDocument*>> _byIdentity;
  std::unordered_map<std::string, std::vector<std::weak_ptr<KORDocument>>> _waiting;
  KORUndoLog _undo;
  std::vector<std::shared_ptr<KORSessionLifeCycleObject>> _lifeCycle;
  KORBaseUnknown_var _engineManager;
  int _loadMode = 0;
  std::vector<std::string> _redraws;
  std::map<std::string, int> _defaultNames;
  int _openDepth = 0;
  bool _ending = false;
  std::vector<KORDocumentRef> _createdInOpen;
};

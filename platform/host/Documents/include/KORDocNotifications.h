// The notifications the host sends about documents and sessions, as component-model objects: subscribers
// (a KOREventSubscriber's AddCallback) name their class on the publisher that sends them.
#pragma once

#include "KORDocument.h"

#include <KORCallbackManager.h>
#include <KORNotification.h>

#include <string>
#include <vector>

// Base of the notifications about one document.
class KORDocNotification : public KORNotification {
  KORDeclareClass
 public:
  const KORDocumentRef& GetDocument() const { return _document; }
  void SetDocument(KORDocumentRef document) { _document = std::move(document); }

 private:
  KORDocumentRef _document;
};

// Sent by the session: a document entered it (new, opened or made from another).
class KORCreateDocumentNotification : public KORDocNotification {
  KORDeclareClass
};

// Base of the notifications about a list of documents.
class KORDocListNotification : public KORNotification {
  KORDeclareClass
 public:
  const std::vector<KORDocumentRef>& GetListOfDocuments() const { return _documents; }
  void SetListOfDocuments(std::vector<KORDocumentRef> documents) { _documents = std::move(documents); }

 private:
  std::vector<KORDocumentRef> _documents;
};

// Sent by the session when the outermost open bracket closes, with the documents created inside it.
class KOREndOpenTransactionNotification : public KORDocListNotification {
  KORDeclareClass
};

// Sent by the session: a document is leaving it.
class KORCloseDocTransactionNotification : public KORDocNotification {
  KORDeclareClass
};

// Sent by the session: these documents were given new UUIDs.
class KORReplaceUUIDsNotification : public KORDocListNotification {
  KORDeclareClass
};

// Sent by a document: its name (path) changed, or a display name was given for it.
class KORNameModificationNotification : public KORDocNotification {
  KORDeclareClass
 public:
  const std::string& GetOldName() const { return _oldName; }
  const std::string& GetNewName() const { return _newName; }
  void SetNames(std::string oldName, std::string newName) {
    _oldName = std::move(oldName);
    _newName = std::move(newName);
  }

 private:
  std::string _oldName;
  std::string _newName;
};

// Sent by a document going from unmodified to modified.
class KORFirstModificationNotification : public KORDocNotification {
  KORDeclareClass
};

// Sent by a document when a property the PDM maps was changed (the KORIDBProperty signal).
class KORDBPropertyModificationNotification : public KORDocNotification {
  KORDeclareClass
};

// Sent by a document that asks to be drawn again.
class KORRedrawNotification : public KORDocNotification {
  KORDeclareClass
};

// Sent by the disconnection manager.
class KORDisconnectionNotification : public KORNotification {
  KORDeclareClass
};

// Sent by the File menu's end-of-open dispatcher after a document opened from the File menu is in session.
class KORFileMenuEndOpenDocNotification : public KORDocNotification {
  KORDeclareClass
};

// Makes a notification of class N, lets `fill` complete it, and dispatches it to the publisher's
// subscribers; nothing is made when nobody listens there. Answers how many callbacks ran.
template <class N, class Fill>
int KORSendNotification(KORBaseUnknown* publisher, Fill&& fill) {
  if (!publisher) return 0;
  KORCallbackManager* manager = publisher->FindCallbackManager();
  if (!manager || manager->CountCallbacks() == 0) return 0;
  KORVar<N> notification;
  notification.Attach(KORObjectAllocator::New<N>());
  if (!notification) return 0;
  fill(*notification);
  return manager->DispatchCallbacks(notification.get());
}

// Loading and unloading documents for the integration: one document, a bunch unloaded together when
// nothing outside it holds them, and the unload-and-reload manager that reopens documents from their
// (possibly rerouted) files after the PDM changed them on disk.
#pragma once

#include <KORDocNotifications.h>
#include <KORDocument.h>
#include <KORRawColl.h>
#include <KORUnicodeString.h>

#include <string>
#include <vector>

// Opens the document of that path (with what it points to, as the session's load mode says).
HRESULT KORVtiLoad(const KORUnicodeString& path, KORDocumentRef& document);
// Takes the document out of the session; flags 1 also its pointed documents nothing else needs.
HRESULT KORVtiUnload(const KORDocumentRef& document, int flags);

class KORVtiUnloadDocuments {
 public:
  // 1 when the document is in session, not locked, and no document outside `with` points at it.
  static int IsDocUnloadable(const KORDocumentRef& document, const std::vector<KORDocumentRef>& with = {});
  // `unloadable` 1 when every document can go together; `reasons` one code per document (0 yes, 1 locked,
  // 2 pointed from outside the bunch, 3 not in session) and `blocking` the documents that cannot.
  static HRESULT IsBunchUnloadable(const std::vector<KORDocumentRef>& documents, int& unloadable,
                                   KORRawCollint& reasons, std::vector<KORDocumentRef>& blocking);
  // Unloads the bunch, pointing documents before those they point at; `results` one status per document.
  static HRESULT UnloadDocuments(const std::vector<KORDocumentRef>& documents, KORRawCollint& results);
};

// Sent on a document's object when a document it points to was reopened from its file: the revision it
// points to may have changed with the file.
class KORVtiChangeOfPointedRevisionMaybeNotification : public KORDocNotification {
  KORDeclareClass
};

class KORVtiUnloadReloadManager {
 public:
  // The notification class of a change of pointed revision, to subscribe to on a document's object.
  static const char* VTI_ChangeOfPointedRevisionMaybe() {
    return KORVtiChangeOfPointedRevisionMaybeNotification::ClassName();
  }
  // Remembers the documents' paths and unloads them together; E_FAIL, nothing unloaded, when they cannot go.
  HRESULT StoreAndUnload(const std::vector<KORDocumentRef>& documents);
  // A stored document will be reopened from another file (the PDM moved or renamed it).
  HRESULT Reroute(const std::string& oldPath, const std::string& newPath);
  // Reopens the stored documents from their files as they are now, in the order stored; the manager is
  // then empty; each document in session that points at a reopened one is sent the change of pointed
  // revision. E_FAIL when one could not be reopened (the others are).
  HRESULT Access(std::vector<KORDocumentRef>& reopened);
  const std::vector<std::string>& StoredPaths() const { return _paths; }

 private:
  std::vector<std::string> _paths;
};

// Whether the document can be unloaded alone: `forbidden` 0 yes, else the reason code of
// KORVtiUnloadDocuments::IsBunchUnloadable; `modified` 1 when unloading would lose changes. E_FAIL for no
// document.
HRESULT KORVtiIsDocUnloadable(const KORDocumentRef& document, int& forbidden, int& modified);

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

// Why a document cannot be unloaded, as the unload tests answer it.
namespace KORVtiUnloadReason {
inline constexpr int Unloadable = 0;
inline constexpr int Locked = 1;
inline constexpr int PointedFromOutside = 2;  // a document in session outside those unloaded points at it
inline constexpr int NotInSession = 3;
}  // namespace KORVtiUnloadReason

class KORVtiUnloadDocuments {
 public:
  // 1 when the document is in session, not locked, and no document outside `with` points at it.
  static int IsDocUnloadable(const KORDocumentRef& document, const std::vector<KORDocumentRef>& with = {});
  // `unloadable` 1 when every document can go together; `reasons` one KORVtiUnloadReason per document and
  // `blocking` the documents that cannot.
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

// What the analysis of a PDM operation asks of the manager for one file, in the lists of StoreAndUnload.
namespace KORVtiStoreValue {
inline constexpr int Keep = 0;            // the document stays in session as it is
inline constexpr int PutAside = 1;        // unloaded now, reopened from its file once the operation is over
inline constexpr int PutAsideCheckIn = 3;  // the same, for a check in that takes the local file away
}  // namespace KORVtiStoreValue
namespace KORVtiReloadValue {
inline constexpr int FromItsFile = 0;     // reopened from the file it was loaded from
inline constexpr int AfterCheckIn = 1;    // the same, the file being the check in's local copy
inline constexpr int FromNewPlace = 2;    // reopened from the path given, where the operation puts the file
}  // namespace KORVtiReloadValue

// One manager for the process: an operation unloads documents before the PDM replaces their files and
// another, later one (often the end of the File menu's open) brings them back.
class KORVtiUnloadReloadManager {
 public:
  // The notification class of a change of pointed revision, to subscribe to on a document's object.
  static const char* VTI_ChangeOfPointedRevisionMaybe() {
    return KORVtiChangeOfPointedRevisionMaybeNotification::ClassName();
  }
  // The environment documents come back in: 0 the host's "File" environment (a file as it is now), any other
  // value the environment, and the name in it, that each had when it was stored. 0 until set.
  static void SetDocEnv(int mode);
  static int GetDocEnv();
  // Remembers the documents' paths and unloads them together; E_FAIL, nothing unloaded, when they cannot go.
  static HRESULT StoreAndUnload(const std::vector<KORDocumentRef>& documents);
  // The documents of the paths (found by path, else by file name and component name) whose store value is
  // not Keep, unloaded together and remembered; one of reload value FromNewPlace comes back from the path
  // given when it was loaded from another. The lists are parallel (E_FAIL, nothing done, when they are
  // not). S_OK when there is nothing to put aside; E_FAIL, nothing unloaded, when they cannot all go.
  static HRESULT StoreAndUnload(const std::vector<std::string>& paths, const std::vector<std::string>& components,
                                const std::vector<int>& storeValues, const std::vector<int>& reloadValues);
  // Remembers the paths of the session's documents the PDM knows (state not -1), for the operation that runs.
  static HRESULT StoreAllDocsOfContext();
  static std::vector<std::string> ContextPaths();
  // Forgets what is stored and remembered, the documents staying as they are (in session or not).
  static void EmptyAll();
  // A stored document will be reopened from another file (the PDM moved or renamed it).
  static HRESULT Reroute(const std::string& oldPath, const std::string& newPath);
  // Reopens the stored documents, in the order stored, each from its file as it is now; `paths` names the
  // ones to bring back (their stored or rerouted path), empty all of them, and receives the paths reopened.
  // A document in session whose link named the old path of a rerouted one then points at its new file; the
  // reroute marks it modified unless `resetDirty` is 1. Each document in session that points at a reopened
  // one is sent the change of pointed revision, once. E_FAIL when one could not be reopened (the others are,
  // and none stays stored).
  static HRESULT RerouteAndAccess(std::vector<std::string>& paths, int resetDirty);
  // RerouteAndAccess of every stored document, reroutes not counted as modifications.
  static HRESULT Access(std::vector<KORDocumentRef>& reopened);
  // The paths the stored documents will be reopened from.
  static std::vector<std::string> StoredPaths();
  // Forgets the stored documents and the environment mode, as a new process would start.
  static void Reset();

 private:
  static HRESULT Reopen(std::vector<std::string>& paths, int resetDirty, std::vector<KORDocumentRef>& reopened);
};

// Whether the document can be unloaded alone: `forbidden` 0 yes, else the reason code of
// KORVtiUnloadDocuments::IsBunchUnloadable; `modified` 1 when unloading would lose changes. E_FAIL for no
// document.
HRESULT KORVtiIsDocUnloadable(const KORDocumentRef& document, int& forbidden, int& modified);

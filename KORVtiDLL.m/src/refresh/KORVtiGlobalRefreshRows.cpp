// The global refresh's shared handling of its rows and of the unload tests.
#include "refresh/KORVtiGlobalRefreshRows.h"

#include "KORObjectAllocator.h"
#include "KORVtiUnloadServices.h"
#include "lifecycle/KORVtiPointingAlong.h"
#include "refresh/KORVtiGRError.h"
#include "refresh/KORVtiGlobalRefreshInfoNew.h"

namespace KORVtiGlobalRefreshRows {

namespace {

// Finds row items by identity, maps a row's state to a message, and tests documents for unloading
// together with those KORVtiWithPointingAlong adds. Rows count from 1, so the 0 Find returns for
// no row is a number ItemAt answers with null. ReasonAlone sends a single document through
// IsBunchUnloadable, so both follow the same rules about pointing documents.
const KORBaseUnknown* IdentityOf(const KORBaseUnknown* object) { return object ? object->GetIdentity() : nullptr; }

}  // namespace

int Find(const KORListValKORBaseUnknown_var& items, const KORIDBItemInt_var& item) {
  const KORBaseUnknown* identity = IdentityOf(item.get());
  // A null item has to stop here, because IdentityOf gives null for an empty row too and the two
  // would match.
  if (!identity) return 0;
  for (int i = 1; i <= items.Size(); ++i)
    if (IdentityOf(items[i].get()) == identity) return i;
  return 0;
}

KORIDBItemInt_var ItemAt(const KORListValKORBaseUnknown_var& items, int at) {
  if (at < 1 || at > items.Size() || !items[at]) return nullptr;
  return KORIDBItemInt_var(items[at].get());
}

KORIGenericProcessInfoNew_var NewRow() {
  KORBaseUnknown_var made;
  made.Attach(KORObjectAllocator::New<KORVtiGlobalRefreshInfoNew>());
  return KORIGenericProcessInfoNew_var(made.get());
}

KORDocumentRef DocumentOf(const KORIDBItemInt_var& item) {
  KORDocumentRef document;
  if (!item || FAILED(item->GetDocument(document))) return nullptr;
  return document;
}

Message MessageOf(int action, int notUnloadable, int modified, int unloadCode) {
  namespace A = KORVtiReplaceAction;
  namespace T = KORVtiGRErrorType;
  switch (action) {
    case A::Refresh:
    case A::RefreshModified:
      if (notUnloadable == 0) return modified ? Message{"WRN_102", T::Warning} : Message{"INF_101", T::Information};
      if (!modified) return {"WRN_103", T::Error};
      // The unload code counts only for a modified document that cannot be unloaded: 0x21 has the
      // bit 0x20 and gives ERR_111, 0x01 gives ERR_103.
      return (unloadCode & 0x20) ? Message{"ERR_111", T::Error} : Message{"ERR_103", T::Error};
    case A::Insert: return {"WRN_104", T::Warning};
    case A::Remove: return {"WRN_105", T::Warning};
    case A::Failed: return modified ? Message{"ERR_103", T::Error} : Message{"ERR_110", T::Failed};
    default: return {};
  }
}

HRESULT IsBunchUnloadable(const std::vector<KORDocumentRef>& documents, int& unloadable, KORRawCollint& reasons,
                          std::vector<KORDocumentRef>& blocking) {
  std::vector<KORDocumentRef> pointingBlocking;
  const std::vector<KORDocumentRef> all = KORVtiWithPointingAlong(documents, pointingBlocking);
  KORRawCollint allReasons;
  if (FAILED(KORVtiUnloadDocuments::IsBunchUnloadable(all, unloadable, allReasons, blocking))) return E_FAIL;
  reasons.RemoveAll();
  // The test gives reasons for the widened list, but the caller gets them for its own documents
  // only. With 2 documents asked for and 3 added, the first 2 of 5 reasons are kept, which relies
  // on the asked ones standing first and in order.
  for (int i = 1; i <= static_cast<int>(documents.size()) && i <= allReasons.Size(); ++i) reasons.Append(allReasons[i]);
  if (!pointingBlocking.empty()) {
    // A pointing document that blocks overrules a bunch test that passed.
    unloadable = 0;
    blocking.insert(blocking.end(), pointingBlocking.begin(), pointingBlocking.end());
  }
  return S_OK;
}

int ReasonAlone(const KORDocumentRef& document) {
  int unloadable = 0;
  KORRawCollint reasons;
  std::vector<KORDocumentRef> blocking;
  if (FAILED(IsBunchUnloadable({document}, unloadable, reasons, blocking))) return KORVtiUnloadReason::NotInSession;
  if (unloadable) return KORVtiUnloadReason::Unloadable;
  if (!reasons.IsEmpty() && reasons[1] != 0) return reasons[1];
  // The document has no reason of its own, so what holds it back is taken to be a document
  // pointing at it.
  return KORVtiUnloadReason::PointedFromOutside;
}

}  // namespace KORVtiGlobalRefreshRows

// The save of an item's document with the documents pointing to it, the disk save of mapped documents,
// the graphs of pointed and pointing documents, and the files of the running PDM operation.
#include "save/KORVtiSaveDocAndPointingDocs.h"
#include "session/KORVantorelServices.h"

#include "KORIDBItem.h"
#include "KORIDBItemInPDM.h"
#include "KORSession.h"
#include "KORVtiAttributeCacheMode.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtjDiscSaveManager.h"
#include "KOREDBItemIntAdapter.h"
#include "IVt.h"
#include "display/KORVtiMaskServices.h"
#include "items/KORVtiLinkServices.h"
#include "save/KORVtiSaveInVantorel.h"

#include <algorithm>

// Saves one kept item's document with the related writable documents of the session, and answers
// which PDM object belongs to a file of the running operation. All state is static, so
// SetItemToSave comes first: Save fails without its item, and it empties the three operation
// lists, so SetOperationFiles must follow it. SaveInternal takes its candidates from
// WritablePointingDocs, filters them with the two graph walks and hands each kept one to
// KORVtiSaveInVantorel. SaveAttributes stands apart: it only writes files and previews and does
// not use the kept item.
KORVtiStatic<KORIDBItemInt_var> KORVtiSaveDocAndPointingDocs::_CurrentItem;
KORVtiStatic<KORListValKORUnicodeString> KORVtiSaveDocAndPointingDocs::_OperationFilePaths;
KORVtiStatic<KORRawCollint> KORVtiSaveDocAndPointingDocs::_OperationObjectIds;
KORVtiStatic<KORRawCollint> KORVtiSaveDocAndPointingDocs::_OperationClassIds;
KORIProgressTaskUI* KORVtiSaveDocAndPointingDocs::_Progress = nullptr;

namespace {

constexpr const char* kCategory = "KORVtiSaveDocAndPointingDocs";

bool Holds(const KORVtiDocumentList& documents, const KORDocumentRef& document) {
  return std::find(documents.begin(), documents.end(), document) != documents.end();
}

// The null test comes first, so the validity test and the callers that go on to use the document
// get a real one.
bool IsValid(const KORDocumentRef& document) { return document && KORVtiIsDocValidForVantorel(document) >= 0; }

// New or checked out: the documents the PDM lets the session write.
bool IsWritable(const KORDocumentRef& document) {
  if (!IsValid(document)) return false;
  KORIDBItemInPDM_var inPdm(document->GetObject());
  int state = -2;
  return inPdm && SUCCEEDED(inPdm->GetState(state)) &&
         (state == KORPdmState::New || state == KORPdmState::CheckedOut);
}

}  // namespace

HRESULT KORVtiSaveDocAndPointingDocs::SetItemToSave(const KORIDBItemInt_var& item, KORIProgressTaskUI* progress) {
  *_CurrentItem = KORIDBItemInt_var();
  // The new reference is taken before the old one is released: when the same task is passed again,
  // releasing first could destroy it.
  if (progress) progress->AddRef();
  if (_Progress) _Progress->Release();
  _Progress = progress;
  _OperationFilePaths->RemoveAll();
  _OperationObjectIds->RemoveAll();
  _OperationClassIds->RemoveAll();
  *_CurrentItem = item;
  return S_OK;
}

HRESULT KORVtiSaveDocAndPointingDocs::GetProgressTask(KORIProgressTaskUI*& progress) {
  progress = _Progress;
  if (progress) progress->AddRef();
  return S_OK;
}

HRESULT KORVtiSaveDocAndPointingDocs::Save() {
  KORVtiPerfoInstance probe(kCategory, "::Save");
  if (!*_CurrentItem) return E_FAIL;
  KORVtiChildrenLoadModeGuard childrenLoad(1);
  KORVtiAttributeCacheModeGuard cacheMode;
  return SaveInternal();
}

HRESULT KORVtiSaveDocAndPointingDocs::SaveInternal() {
  // The item's own document is among the candidates only when no other writable document points to
  // it; otherwise the documents pointing to it stand for it. When a document is in session but no
  // candidate is kept, neither the loop nor the save of the item alone runs, and the result is
  // S_OK.
  KORVtiPerfoInstance probe(kCategory, "SaveInternal");
  // Held for the whole save: a save inside may start another operation and replace the kept ones.
  const KORIDBItemInt_var item = *_CurrentItem;
  KORIProgressTaskUI_var progress(_Progress);
  KORDocumentRef document;
  if (item) item->GetDocument(document);

  KORVtiDocumentList toSave;
  if (document) {
    (void)WritablePointingDocs(toSave);
    KORVtiDocumentList pointing;
    {
      KORVtiPerfoInstance locate(kCategory, "SaveInternal::LocateDoc");
      BuildPointingDocsGraph(document, pointing);
    }
    KORVtiDocumentList used;
    bool usedBuilt = false;
    KORVtiDocumentList kept;
    for (const KORDocumentRef& candidate : toSave) {
      // The item's document and those pointing to it, directly or through others, are kept even
      // when unmodified.
      if (candidate == document || Holds(pointing, candidate)) {
        kept.push_back(candidate);
        continue;
      }
      {
        KORVtiPerfoInstance dirty(kCategory, "SaveInternal::DocDirty");
        if (!candidate->IsModified()) continue;
      }
      // A modified document that uses what the item's document uses is saved with it.
      if (!usedBuilt) {
        // The graph is built at the first modified, unrelated candidate and reused for the later
        // ones, as it does not depend on the candidate.
        KORVtiPerfoInstance graph(kCategory, "BuildPointedDocsGraph");
        BuildPointedDocsGraph(document, used, 1);
        usedBuilt = true;
      }
      KORVtiDocumentList direct;
      // Only the candidate's direct links are compared, but with the full depth of the item's
      // document. If that document uses B and B uses C, a modified D pointing at C is kept; a D
      // that reaches C only through another document outside that graph is not.
      BuildPointedDocsGraph(candidate, direct, 0);
      if (std::any_of(direct.begin(), direct.end(), [&](const KORDocumentRef& d) { return Holds(used, d); }))
        kept.push_back(candidate);
    }
    toSave = std::move(kept);
  }
  // Without its document in session the item is saved on its own: the other writable documents of the
  // session have nothing to do with it.

  HRESULT status = S_OK;
  bool anyFailed = false;
  {
    KORVtiPerfoInstance loop(kCategory, "SaveInternal Loop");
    for (const KORDocumentRef& each : toSave) {
      KORIDBItemInt_var saved(each->GetObject());
      if (!saved) continue;
      unsigned char refreshScreen = 0;
      const HRESULT one = KORVtiSaveInVantorel(saved, &refreshScreen, progress.get());
      // The loop goes on after a failure, and a later success does not clear it: status holds the
      // last failure when the loop ends.
      if (FAILED(one)) {
        status = one;
        anyFailed = true;
      }
    }
  }
  // The item is saved on its own in two cases: it has no document in session, or a document failed
  // for another reason than a cancel. After E_ABORT nothing more is tried.
  if ((toSave.empty() && !document && item) || (FAILED(status) && status != E_ABORT)) {
    unsigned char refreshScreen = 0;
    const HRESULT alone = KORVtiSaveInVantorel(item, &refreshScreen, progress.get());
    if (FAILED(alone) && anyFailed) KORVtiDisplaySaveInterrupted();
    // The item is stored, but not every document that points to it: the caller must not read it as all saved.
    status = SUCCEEDED(alone) && anyFailed ? S_FALSE : alone;
  }
  DisplayReporter(KORUnicodeString());
  return status;
}

HRESULT KORVtiSaveDocAndPointingDocs::SaveAttributes(const KORVtiDocumentList& documents, int flag) {
  KORVtiPerfoInstance probe(kCategory, "::SaveAttributes");
  for (const KORDocumentRef& document : documents)
    if (document) KORVtjDiscSaveManager::AddDoc(document, 1, KORUnicodeString(), KORUnicodeString(), 0);
  std::vector<KORDocumentRef> saved, reset, failed;
  // One failed document ends the call before the loop below, so the mapping marks stay even on the
  // documents that were written.
  if (FAILED(KORVtjDiscSaveManager::DoSave(nullptr, KORUnicodeString(), saved, reset, failed)) || !failed.empty())
    return E_FAIL;
  for (const KORDocumentRef& document : saved) KORVtiUnsetMappingDirty(document);
  for (const KORDocumentRef& document : documents) {
    if (!document) continue;
    KORIDBItemInt_var item(document->GetObject());
    KORIDBItem_var previewed(item.get());
    // An item inside another document has no file of its own here, so previews are made for whole
    // documents only.
    if (!item || !previewed || !item->IsWholeDocument()) continue;
    KORString type;
    KORListValKORUnicodeString extensions;
    if (FAILED(item->GetItemType(type)) ||
        FAILED(KORVtiMaskServices::GetPreviewExtension(KORUnicodeString::FromUTF8(type.Std()), extensions)))
      continue;
    KORUnicodeString path;
    item->GetFilePath(path);
    for (const KORUnicodeString& extension : extensions) {
      // The touched file is the document path with the extension added after it: "x.KORDrawing"
      // and "ext" give "x.KORDrawing.ext".
      if (type == KORString("KORDrawing") && flag == 0) {
        // Only the attributes changed: the drawing's previews still show it as it is.
        KORVtiTouch(path + KORUnicodeString(".") + extension);
      } else if (FAILED(previewed->GeneratePreview(extension))) {
        AddErrorToReport("ERR_0016", KORVtiMainCatalog, path, document);
      }
    }
  }
  return S_OK;
}

HRESULT KORVtiSaveDocAndPointingDocs::BuildPointedDocsGraph(const KORDocumentRef& document,
                                                            KORVtiDocumentList& documents, int recursive) {
  KORVtiPerfoInstance probe(kCategory, "BuildPointedDocsGraph");
  if (!document) return E_FAIL;
  // The list is both the result and the record of what was visited. A document is appended before
  // its own links are followed, so a cycle ends; with recursion, a cycle can also bring the
  // starting document into the list.
  for (const KORDocumentRef& pointed : document->IsPointingAt()) {
    // A document that is skipped here is not descended into, so what is reachable only through it
    // stays out too.
    if (!IsValid(pointed) || Holds(documents, pointed)) continue;
    documents.push_back(pointed);
    if (recursive == 1) BuildPointedDocsGraph(pointed, documents, 1);
  }
  return S_OK;
}

HRESULT KORVtiSaveDocAndPointingDocs::BuildPointingDocsGraph(const KORDocumentRef& document,
                                                             KORVtiDocumentList& documents) {
  KORVtiPerfoInstance probe(kCategory, "BuildPointingDocsGraph");
  if (!document) return E_FAIL;
  // Same walk as BuildPointedDocsGraph in the other direction, but always to full depth. The list
  // must start empty for a complete answer: entries already in it are not followed again.
  for (const KORDocumentRef& pointing : document->IsPointedBy(1)) {
    if (!pointing || !KORVtiLinkServices::IsVisibleAsExternalLink(pointing, document) || !IsValid(pointing) ||
        Holds(documents, pointing))
      continue;
    documents.push_back(pointing);
    BuildPointingDocsGraph(pointing, documents);
  }
  return S_OK;
}

HRESULT KORVtiSaveDocAndPointingDocs::WritablePointingDocs(KORVtiDocumentList& documents) {
  KORVtiPerfoInstance probe(kCategory, "WritablePointingDocs");
  KORSession* session = KORSession::GetPtrSession();
  if (!session) return E_FAIL;
  KORVtiDocumentList writable;
  for (const KORDocumentRef& document : session->GetDocuments())
    if (IsWritable(document) && !Holds(writable, document)) writable.push_back(document);
  // The graph is transitive: with A pointing at B and B at C, all writable, only A is returned. C
  // is left out as well when B is valid but not writable, because A still reaches it. Comparing
  // with the document itself keeps a cycle back to it from counting as another document.
  for (const KORDocumentRef& document : writable) {
    KORVtiDocumentList pointing;
    BuildPointingDocsGraph(document, pointing);
    const bool pointedByAnother = std::any_of(pointing.begin(), pointing.end(), [&](const KORDocumentRef& p) {
      return p != document && Holds(writable, p);
    });
    if (!pointedByAnother && !Holds(documents, document)) documents.push_back(document);
  }
  return S_OK;
}

HRESULT KORVtiSaveDocAndPointingDocs::SetOperationFiles(const KORListValKORUnicodeString& paths,
                                                        const KORRawCollint& objectIds, const KORRawCollint& classIds) {
  *_OperationFilePaths = paths;
  *_OperationObjectIds = objectIds;
  *_OperationClassIds = classIds;
  return S_OK;
}

HRESULT KORVtiSaveDocAndPointingDocs::IsObjectInOperation(int objectId, short classId) {
  const KORRawCollint& objectIds = *_OperationObjectIds;
  const KORRawCollint& classIds = *_OperationClassIds;
  // One object id can stand in the list with several classes, so the search resumes after each
  // miss. With ids 7, 9, 7 and classes 1, 1, 2, the pair (7, 2) misses at position 1 and matches
  // at position 3.
  for (int at = objectIds.Locate(objectId); at != 0; at = objectIds.Locate(objectId, at + 1))
    if (at <= classIds.Size() && classIds[at] == classId) return S_OK;
  return E_FAIL;
}

HRESULT KORVtiSaveDocAndPointingDocs::GetObjectOfFile(const KORUnicodeString& path, int& objectId, int& classId) {
  const KORListValKORUnicodeString& paths = *_OperationFilePaths;
  int at = 0;
  for (int i = 1; i <= paths.Size() && !at; ++i)
    if (KORVtiAreSamePaths(paths[i].ToUTF8(), path.ToUTF8())) at = i;
  // The first matching path wins. The position must exist in all three lists, and on E_FAIL the
  // two outputs are left as the caller set them.
  if (at == 0 || at > _OperationObjectIds->Size() || at > _OperationClassIds->Size()) return E_FAIL;
  objectId = (*_OperationObjectIds)[at];
  classId = (*_OperationClassIds)[at];
  return S_OK;
}

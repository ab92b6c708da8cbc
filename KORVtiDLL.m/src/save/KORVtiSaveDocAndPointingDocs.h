// KORVtiSaveDocAndPointingDocs: the save that a PDM check in or release started from the CAD side runs
// before the PDM takes the files (the item's document with the writable documents pointing to it), the
// disk save of documents whose PDM attributes were mapped into them, the graphs of pointed and pointing
// documents, and the files and PDM objects of the running operation. One operation runs at a time.
#pragma once

#include "KORDocument.h"
#include "KORIDBItemInt.h"
#include "KORListVal.h"
#include "KORRawColl.h"
#include "KORTaskController.h"
#include "KORVtiStatic.h"
#include "WinHResult.h"

#include <vector>

// Documents handed in and out, each at most once.
using KORVtiDocumentList = std::vector<KORDocumentRef>;

class KORVtiSaveDocAndPointingDocs {
 public:
  virtual ~KORVtiSaveDocAndPointingDocs() = default;

  // Starts an operation: forgets the previous item, task and operation files, then keeps these. The task
  // is held with a reference of its own until the next call, so that it outlives whoever passed it.
  static HRESULT SetItemToSave(const KORIDBItemInt_var& item, KORIProgressTaskUI* progress);
  // The kept task with one reference added for the caller, who releases it; null when none.
  static HRESULT GetProgressTask(KORIProgressTaskUI*& progress);

  // Saves the current item's document with the writable documents that point to it and the modified ones
  // that use the same documents (each by the common save entry); without a document of the item in session,
  // the item alone. E_FAIL without current item; E_ABORT when a save was cancelled. When a document's save
  // failed and the item's own save again succeeded, S_FALSE: the item is stored, the failed documents are
  // in the save report. Otherwise the failure of the item's save, or S_OK.
  static HRESULT Save();
  // The disk save of documents whose PDM attributes were written into them, then their previews: a drawing
  // with flag 0 only has its preview files touched. E_FAIL when any document failed to be written (nothing
  // further is done); preview failures go to the save report.
  static HRESULT SaveAttributes(const KORVtiDocumentList& documents, int flag);

  // Appends the documents the document points at that the PDM can hold, each once, and with `recursive` 1
  // those they point at, depth first. E_FAIL for a null document.
  static HRESULT BuildPointedDocsGraph(const KORDocumentRef& document, KORVtiDocumentList& documents, int recursive);
  // Appends the documents that point at the document through a link they show as external, the PDM can
  // hold, each once, and those pointing at them, depth first. E_FAIL for a null document.
  static HRESULT BuildPointingDocsGraph(const KORDocumentRef& document, KORVtiDocumentList& documents);
  // The writable documents of the session (new or checked out) that no other of them points to, in session
  // order. E_FAIL without session.
  static HRESULT WritablePointingDocs(KORVtiDocumentList& documents);

  // The files of the running operation and their PDM objects, three parallel lists, replacing those kept.
  static HRESULT SetOperationFiles(const KORListValKORUnicodeString& paths, const KORRawCollint& objectIds,
                                   const KORRawCollint& classIds);
  // S_OK when the pair is among the operation's objects, else E_FAIL.
  static HRESULT IsObjectInOperation(int objectId, short classId);
  // The object of an operation file, the path compared as the same file; E_FAIL when it is none of them.
  static HRESULT GetObjectOfFile(const KORUnicodeString& path, int& objectId, int& classId);

  static KORVtiStatic<KORIDBItemInt_var> _CurrentItem;
  static KORVtiStatic<KORListValKORUnicodeString> _OperationFilePaths;
  static KORVtiStatic<KORRawCollint> _OperationObjectIds;
  static KORVtiStatic<KORRawCollint> _OperationClassIds;

 private:
  static HRESULT SaveInternal();
  static KORIProgressTaskUI* _Progress;
};

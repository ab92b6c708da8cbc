// KORVtiSaveSingleItem: the steps of the PDM save of one item, shared by the save manager and the one-item
// save: check the document, prepare its one-record list, store it, read a new object's identity back, find
// the path the PDM gave the file and settle what that means on disk.
#pragma once

#include "IVt.h"
#include "KORIDBItemInPDM.h"
#include "KORIDBItemInt.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"

class KORVtiSaveSingleItem {
 public:
  // S_OK, with the new-item flag (the PDM holds no object for the item yet); E_FAIL for an item not to save.
  static HRESULT CheckDocument(const KORIDBItemInt_var& item, unsigned char& newItem);
  static HRESULT PrepareRecordList(const KORIDBItemInt_var& item, unsigned char prepared, IVtRecordList& recordList,
                                   KORUnicodeString& documentFileName, KORUnicodeString& sentPath,
                                   unsigned char* loadedForMapping);
  // The PDM status: 0 stored, 6 cancelled in the PDM's save dialog.
  static short SaveDocInDatabase(unsigned char dialog, IVtRecordList& recordList);
  static short PrepareRecordListForFirstSave(IVtRecordList& recordList, const KORIDBItemInPDM_var& inPdm);
  static short RetrieveFullPath(IVtRecordList& recordList, const KORDocumentRef& document, KORUnicodeString& givenPath);
  static short SaveDocumentOnDisk(const KORIDBItemInt_var& item, IVtRecordList& recordList, const KORUnicodeString& sentPath,
                                  const KORUnicodeString& givenPath, KORUnicodeString& newPath,
                                  const KORIDBItemInPDM_var& inPdm, unsigned char prepared, int& saveMode,
                                  unsigned char& newItem, const KORUnicodeString& documentFileName);
  static short RenameFileInVantorel(const KORIDBItemInPDM_var& inPdm, const KORUnicodeString& path);
};

// The PDM save of one item outside the save pipeline (scripts): S_OK when the PDM stored it; E_FAIL when it
// did not, also for an item the document check refuses (its reasons are in the save report).
HRESULT KORVtiOneDBItemSave(const KORIDBItemInt_var& item, IVtRecordList& recordList);
// The previews of one item in each format of its type, then its PDM dirty flag and CAD time stamp from its
// file: the first preview that fails ends it with that failure; E_FAIL for an item of no type (its time
// stamps are written all the same) or that is no KORIDBItem.
HRESULT KORVtiOneItemGeneratePreview(const KORIDBItemInt_var& item);
// The PDM links of one item already stored, with the instance records of `instances`, as the save writes
// them; the result of that link update (E_FAIL for a PDM exception).
HRESULT KORVtiOneItemUpdateLinks(const KORIDBItemInt_var& item, IVtRecordList& instances);

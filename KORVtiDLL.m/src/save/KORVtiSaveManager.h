// KORVtiSaveManager: one save of host documents into the PDM after the save transaction has opened it: the
// items stored one by one, their documents stacked for the disk save, then written to disk with the steps
// after it (the PDM's time stamps of the saved items). Its launcher decides what is saved.
#pragma once

#include "IVt.h"
#include "KORDocument.h"
#include "KORIDBItemInt.h"
#include "KORListVal.h"
#include "KORRawColl.h"
#include "KORTaskController.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"
#include "save/KORVtiFileDeletePermissions.h"
#include "items/KORVtiDBDirty.h"
#include "save/KORVtiObsoleteObjectsDeletion.h"

#include <memory>
#include <unordered_set>
#include <vector>

// The 1-based position of the item in the list, compared by object identity; 0 when it is not there.
int KORVtiPositionOfItem(const KORListValKORBaseUnknown_var& list, const KORBaseUnknown* item);

// Whether the item's host object is of that host type (or derives from it).
bool KORVtiIsItemOfHostType(const KORIDBItemInt_var& item, const char* type);

class KORVtiSaveManager {
 public:
  KORVtiSaveManager();
  virtual ~KORVtiSaveManager();
  KORVtiSaveManager(const KORVtiSaveManager&) = delete;
  KORVtiSaveManager& operator=(const KORVtiSaveManager&) = delete;

  // The PDM save of one item (index from 1): S_OK, E_ABORT when the PDM's save dialog was cancelled, E_FAIL.
  HRESULT SaveItem(const KORIDBItemInt_var& item, KORIProgressTaskUI* progress, unsigned char dialog, int index,
                   IVtRecordList& recordList, KORVtiObsoleteObjectsDeletion& obsolete);
  // The PDM save of the item's record list, with the consequences on disk; the PDM status.
  short SaveSingleItem(const KORIDBItemInt_var& item, unsigned char dialog, unsigned char prepared, IVtRecordList& recordList,
                       int& saveMode, KORUnicodeString& newPath, unsigned char& newItem, KORDocumentRef& document);
  // Records the stored item (once) with its label and stacks its document for the disk save; the progress.
  HRESULT UpdateProgessTaskBar(const KORIDBItemInt_var& item, IVtRecordList& recordList, KORIProgressTaskUI* progress,
                               int* index, unsigned char* newItem, const KORUnicodeString& newPath, int* saveMode,
                               const KORDocumentRef& document);
  // Writes the stacked documents to disk, then the time stamps of the saved items.
  long Save(KORIProgressTaskUI* progress);
  // The files of stacked documents that lie in a PDM shared work space get the current user's delete right
  // for the disk save; each file whose list was backed up and changed is listed with what puts it back.
  // S_OK, or the failure of the stacked-documents query.
  HRESULT PreprocessBeforeDiscSave(KORListValKORUnicodeString& paths,
                                   std::vector<std::unique_ptr<KORVtiFileDeletePermissions>>& permissions);
  // Puts back every listed file's access list and empties the lists.
  static void RestoreDeletePermissions(KORListValKORUnicodeString& paths,
                                       std::vector<std::unique_ptr<KORVtiFileDeletePermissions>>& permissions);
  HRESULT GeneratePreviews(KORIProgressTaskUI* progress, const KORListValKORBaseUnknown_var& items);
  // The previews of the saved items whose documents were written before a disk save failed.
  HRESULT GeneratePreviewsBeforeRollBack(const std::vector<KORDocumentRef>& savedOnDisk);

  // The item's links in the PDM become those to the children it uses (with their instance records when the
  // PDM stores them); its cached links are reset. E_FAIL when the PDM did not take them (reported).
  HRESULT UpdateLinksNewCLBOneDBItem(const KORIDBItemInt_var& item, unsigned char newItem, IVtRecordList& instances);
  // The same for one item of a link loop: an automation exception is a failure, and a failure is reported.
  HRESULT UpdateLinksReported(const KORIDBItemInt_var& item, unsigned char newItem);
  HRESULT UpdateLinksOneDBItem(const KORIDBItemInt_var& item, unsigned char newItem);
  // The links of every saved item; each failure is reported ("ERR_0014") and the next item follows, and the
  // result is E_FAIL when one failed.
  HRESULT UpdateLinks(KORIProgressTaskUI* progress);
  // The links and instance records of products whose instance records are missing, as UpdateLinks does.
  HRESULT UpdateInstances(KORListValKORBaseUnknown_var items, KORIProgressTaskUI* progress);
  HRESULT ReportLinkErrors(const KORListValKORUnicodeString& files, const KORIDBItemInt_var& item,
                           const KORListValKORUnicodeString& integrations,
                           const KORListValKORUnicodeString& linkBehaviors);
  HRESULT UnloadDocumentsForMapping(unsigned char unload);
  void Reset();

  void SetProgressComment(KORIProgressTaskUI* progress, const KORString& key, const KORUnicodeString& defaultText,
                          unsigned char twice);
  KORUnicodeString& GetObjectMessage(KORUnicodeString& text, const KORString& key, int index,
                                     const KORUnicodeString& defaultText);

  const KORListValKORBaseUnknown_var& SavedItems() const { return _savedItems; }
  const KORRawCollint& NewItemFlags() const { return _newItemFlags; }

 private:
  int _connectionBatchMode = -1;
  KORListValKORBaseUnknown_var _savedItems;
  // The identities of the saved items, so that a large save asks "saved already?" in constant time.
  std::unordered_set<const KORBaseUnknown*> _savedIdentities;
  KORListValKORUnicodeString _labels;
  KORRawCollint _newItemFlags;
  std::vector<KORDocumentRef> _documentsLoadedForMapping;
  unsigned char _openBracketActive = 0;
  KORListValKORUnicodeString _nameAndIdentifierPairs;
  // Set by the single-item save when the document check refused the item: nothing was stored for it.
  bool _passedOver = false;
};

// The save of the item and of what the check before save lists with it, inside the save transaction.
long KORVtiSaveManagerLauncher(const KORIDBItemInt_var& item, unsigned char* refreshScreen, KORIProgressTaskUI* progress,
                               IVtRecordList& recordList, int saveAs);

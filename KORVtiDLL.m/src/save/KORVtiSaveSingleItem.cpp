// The PDM save of one item: the steps the save manager runs per item and the one-item save for scripts.
#include "save/KORVtiSaveSingleItem.h"
#include "session/KORVtiConnectedState.h"
#include "session/KORVtiPanelStyles.h"

#include "KORDirectory.h"
#include "KORDocumentServices.h"
#include "KORFile.h"
#include "KORHolvaneDocId.h"
#include "KORPath.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "KORVtiEnvVariableServices.h"
#include "KORVtiFramework.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiTraces.h"
#include "WinAutomationError.h"
#include "display/KORVtiMaskServices.h"
#include "mapping/KORVtiAttributeLoading.h"
#include "mapping/KORVtiMappingMngr.h"
#include "mapping/KORVtiTitleBlock.h"
#include "save/KORVtiSaveManager.h"
#include "session/KORVtiFeatureSwitches.h"
#include "session/KORVtiRecord.h"
#include "session/VTCOMUtil.h"

namespace {

using namespace KORVtiColumn;

// The PDM statuses the save reads.
constexpr short StatusOk = 0;
// Also returned for failures found in this code, before or after a PDM call. The PDM's own
// statuses are passed on as they come, so callers test against StatusOk and not against this
// value.
constexpr short StatusFailed = 1;
// The answer of the host's identical-file test for two different files.
constexpr int DifferentFiles = 1;
// The test can give answers other than these two. SaveDocumentOnDisk then compares the two paths
// as text.
constexpr int SameFile = 0;

// Reads from the first record only. A failed read gives an empty text, the same as an empty cell.
KORUnicodeString Text(const IVtRecordList& list, const char* column) {
  KORUnicodeString value;
  if (list.GetValueAsString(column, 0, value) != 0) return KORUnicodeString();
  return value;
}

// A file name without extension gets "." and the document's class name.
KORUnicodeString WithExtension(const KORUnicodeString& path, const KORDocumentRef& document) {
  // Without a document there is no class name to add, and an empty path must stay empty and not
  // become a lone extension.
  if (!document || path.IsEmpty()) return path;
  KORUnicodeString folder, file;
  if (KORSplitPath(path, folder, file) != 0) file = path;
  // The dot is looked for in the file name alone, so a dot in a folder does not count: /a.b/part
  // gets an extension, while /a.b/part.x is returned as it is.
  if (file.SearchChar(u'.') >= 0) return path;
  return path + KORUnicodeString(".") + KORUnicodeString::FromUTF8(document->GetType());
}

// The item's PDM identity taken from record 0 of a list the PDM has just filled. An identifier that cannot
// be read fails and leaves the item as it was: an identity of zeros would name no object, or another one.
short TakeIdentity(IVtRecordList& recordList, const KORIDBItemInPDM_var& inPdm) {
  if (!inPdm) return StatusOk;
  long objectId = 0, classId = 0, state = 0;
  // All three values are read before the item is touched. Resetting it first would leave it with
  // no identity if a read then failed.
  if (recordList.GetValueAsInteger("OBJECT_ID", 0, objectId) != StatusOk ||
      recordList.GetValueAsInteger("CLASS_ID", 0, classId) != StatusOk ||
      recordList.GetValueAsInteger("STATE", 0, state) != StatusOk)
    return StatusFailed;
  inPdm->ResetAll();
  inPdm->SetState(static_cast<int>(state));
  inPdm->SetClassIDObjectID(static_cast<int32_t>(objectId), static_cast<int16_t>(classId));
  inPdm->SetRecordList(recordList);
  // The new identity starts with empty cached links, so that none from the former object are taken
  // for its own.
  inPdm->SetDBLinks(KORRawCollint(), KORRawCollint(), KORRawCollint());
  return StatusOk;
}

// Whether the path lies inside the folder: at the folder itself or below it, never a longer name beside it.
bool LiesIn(const KORUnicodeString& path, const KORUnicodeString& folder) {
  std::string p = path.ToUTF8(), f = folder.ToUTF8();
  while (f.size() > 1 && (f.back() == '/' || f.back() == '\\')) f.pop_back();
  // Compares the texts byte by byte, so case matters. With the folder /tmp/ cut to /tmp, the path
  // /tmp/a is inside because a separator follows the common part, while /tmpfiles is not because
  // the next character is f.
  if (f.empty() || p.size() < f.size() || p.compare(0, f.size(), f) != 0) return false;
  return p.size() == f.size() || p[f.size()] == '/' || p[f.size()] == '\\';
}

void ShowWrongNamePanel(const KORUnicodeString& fileName) {
  KORVtiDisplayPanel("Holvane: Save", KORVtiErrorOKPanel, KORVtiMainCatalog, "InsertWrongValue.Title", "Holvane: Save",
                     "InsertWrongValue.Text", "The file and directory names for /p1 should not be modified.", nullptr,
                     fileName);
}

}  // namespace

// Decides whether the item may be saved and tells whether it is new to the PDM. The newItem flag
// is worked out before the refusals because the last rule needs it, so it may be set even when the
// method fails.
HRESULT KORVtiSaveSingleItem::CheckDocument(const KORIDBItemInt_var& item, unsigned char& newItem) {
  newItem = 0;
  if (!item) return E_FAIL;
  KORIDBItemInPDM_var inPdm(item.get());
  int state = 0;
  // An item without the PDM interface, or whose state cannot be read, is treated as not new.
  if (inPdm && SUCCEEDED(inPdm->GetState(state)) && state == KORVtiNotInPdm) newItem = 1;
  if (KORVtiIsDocValidForVantorel(item) < 0) return E_FAIL;
  KORUnicodeString path;
  item->GetFilePath(path);
  const KORUnicodeString temporary = GetTemporaryDir();
  // A document lying in the temporary folder is refused with a report entry. The other refusals in
  // this method add none, so the caller sees just the failure.
  if (!temporary.IsEmpty() && LiesIn(path, temporary)) {
    KORDocumentRef document;
    item->GetDocument(document);
    if (document)
      AddErrorToReport("ERR_0021", KORVtiMainCatalog, path, document);
    else
      AddErrorToReport("ERR_0021", KORVtiMainCatalog, path);
    return E_FAIL;
  }
  KORUnicodeString excludedValue;
  // With this setting on, a new item whose document is not loaded is refused. An item already in
  // the PDM, or one with a loaded document, is not affected.
  if (KORVtiEnvVariableServices::SkipSaveNonLoadedDocs(excludedValue)) {
    KORDocumentRef document;
    item->GetDocument(document);
    if (!document && newItem) {
      bool excluded = false;
      // The text of the setting is tested only for being empty or not. When it is not empty, one
      // excluded class among those of the item's behavior is enough to let the item be saved after
      // all.
      if (!excludedValue.IsEmpty()) {
        KORUnicodeString behavior;
        item->GetIntegrationBehavior(behavior);
        KORListValKORUnicodeString classes, excludedClasses;
        KORVtiState->GetClassesOfBehavior(behavior, classes);
        KORVtiState->GetExcludedClasses(excludedClasses);
        for (const KORUnicodeString& name : classes) excluded = excluded || excludedClasses.Contains(name);
      }
      if (!excluded) return E_FAIL;
    }
  }
  return S_OK;
}

// Completes the single record to be sent to the PDM and keeps the names needed to judge its
// answer. documentFileName is filled only for an item that is part of a document, and sentPath
// holds the file name as sent. It must run before the save, since the PDM may change the record.
HRESULT KORVtiSaveSingleItem::PrepareRecordList(const KORIDBItemInt_var& item, unsigned char prepared,
                                                IVtRecordList& recordList, KORUnicodeString& documentFileName,
                                                KORUnicodeString& sentPath, unsigned char* loadedForMapping) {
  try {
    if (recordList.GetRecordCount() != 1) return E_FAIL;
    KORDocumentRef document;
    item->GetDocument(document);
    // An item that is part of a document has no file of its own. Its record takes the file name
    // from the document's PDM record, which must therefore hold exactly one row.
    if (!item->IsWholeDocument() && document) {
      KORIDBItemInPDM_var documentInPdm(document->GetObject());
      IVtRecordList own;
      if (!documentInPdm || AttachVtRecordList(own) != 0 || FAILED(documentInPdm->GetRecordList(own)) ||
          own.GetRecordCount() != 1)
        return E_FAIL;
      documentFileName = WithExtension(Text(own, "FILE_NAME"), document);
      recordList.SetValueAsString("FILE_NAME", 0, documentFileName);
    }
    // Read after the replacement above, so that it holds the name really sent. SaveDocumentOnDisk
    // later compares it with the name the PDM gave back.
    sentPath = Text(recordList, "FILE_NAME");
    // A value the mapping cannot write is left out and reported by the mapping itself: the PDM keeps what it
    // had for that attribute and the save goes on.
    (void)KORVtiFillRecordListTitleBlock(item, recordList, prepared != 0);
    const bool loaded = loadedForMapping && *loadedForMapping;
    // Applies to a whole document that is not loaded, was loaded just for the mapping, or is
    // read-only and not prepared. With the switch off, SaveDocumentOnDisk puts the former name
    // back in the PDM after the save instead.
    if (UseRollBackFileNameChange() && item->IsWholeDocument() &&
        (!document || loaded || (document->IsReadOnly() && !prepared))) {
      // The PDM must keep the file where it lies: the host cannot write it elsewhere.
      RecListAddHeader(recordList, "RESTRICT_RENAME_FILE_NAME", YesNoSize, YesNoType);
      recordList.SetValueAsBoolean("RESTRICT_RENAME_FILE_NAME", 0, true);
    }
    return S_OK;
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
}

// Sends the record to the PDM, with its dialog or without, and returns the PDM's status. The list
// is both input and output: the steps that follow read the identity and the file name from the
// same record.
short KORVtiSaveSingleItem::SaveDocInDatabase(unsigned char dialog, IVtRecordList& recordList) {
  KORVtiPerfoInstance probe("Save", "KORVtiSaveSingleItem | SaveDocInDatabase");
  RecListPrintForDebug(recordList, "RecordBeforeSave");
  short status = StatusFailed;
  if (!dialog) {
    status = VtCADInterface->Save(recordList);
  } else {
    // The dialog is shown unless a replay block for this save was started. A replay that cannot
    // start falls back to asking the user.
    short show = 1;
    const KORVtiRecordMode mode = KORVtiGetRecordMode();
    if (mode == KORVtiRecordReplay) {
      KORVtiRecordBlock block(mode, "Save");
      if (block.IsStarted()) show = 0;  // the recorded answer stands for the user's
    }
    status = VtCADInterface->OdmaSave(recordList, show, 0);
    if (mode == KORVtiRecordCapture) KORVtiRecordBlock block(mode, "Save");
  }
  RecListPrintForDebug(recordList, "RecordAfterSave");
  return status;
}

// Completes the record of an object the PDM has just created and gives its identity to the item.
// It must follow a successful save, because the object and class identifiers are read from the
// returned record.
short KORVtiSaveSingleItem::PrepareRecordListForFirstSave(IVtRecordList& recordList, const KORIDBItemInPDM_var& inPdm) {
  KORVtiPerfoInstance probe("Save", "KORVtiSaveSingleItem | PrepareRecordListForFirstSave");
  long objectId = 0, classId = 0;
  recordList.GetValueAsInteger("OBJECT_ID", 0, objectId);
  recordList.GetValueAsInteger("CLASS_ID", 0, classId);
  // The attributes the mapping carries from the PDM to the document, read from the new object when the save's
  // record does not hold them, so that they reach the document with the identity.
  IVtRecordList headers;
  KORUnicodeString className;
  // When the class name or the mapped attributes cannot be found, the extra read is skipped and
  // the item still takes its identity.
  if (AttachVtRecordList(headers) == 0 && S_GetClassNameFromClassID(static_cast<short>(classId), className) == 0 &&
      SUCCEEDED(KORVtiMappingMngr::AddHeaders4VT2KORVA(headers, className))) {
    KORUnicodeString missing;
    for (long i = 0; i < headers.GetHeaderCount(); ++i) {
      const KORUnicodeString name = headers.GetHeaderName(i);
      // Builds the form AddAttributes takes, each name followed by a semicolon: two missing
      // columns A and B give "A;B;". An empty text means the record already holds everything, and
      // the PDM is not asked again.
      if (recordList.GetHeaderIndex(name) < 0) missing = missing + name + KORUnicodeString(";");
    }
    if (!missing.IsEmpty()) {
      KORVtiPerfoInstance read("Save", "KORVtiSaveSingleItem|RetrieveAttributes_VT2KORVA");
      IVtObject object;
      if (AttachVtObject(object, static_cast<short>(classId)) != 0) return StatusFailed;
      object.SetObjectId(objectId);
      object.AddAttributes(missing);
      if (object.RetrieveAttributes() != StatusOk) return StatusFailed;
      IVtRecordList additional;
      if (AttachVtRecordList(additional) != 0) return StatusFailed;
      // The attributes go into a list of their own first. Copying them straight into the save's
      // record would put the values it already holds at risk.
      if (additional.CopyVtRecord(object.GetData(), 0) != StatusOk) return StatusFailed;
      RecListPrintForDebug(additional, "Additional_VT2KORVA_attributes");
      // Column by column: the save's record keeps every column it has and gains those it lacked.
      for (long i = 0; i < additional.GetHeaderCount(); ++i) {
        const KORUnicodeString name = additional.GetHeaderName(i);
        if (recordList.GetHeaderIndex(name) >= 0) continue;
        RecListAddHeader(recordList, name, additional.GetHeaderSize(i), additional.GetHeaderType(i));
        recordList.SetValue(name, 0, additional.GetValue(name, 0));
      }
    }
  }
  // Done last, so that a failure while reading the extra attributes returns before the item has
  // been changed, and so that the item receives the record with the added columns.
  return TakeIdentity(recordList, inPdm);
}

// Gives the file name the PDM settled on, completed with an extension when it has none. It is
// meaningful only after the save, as it reads the record the PDM returned.
short KORVtiSaveSingleItem::RetrieveFullPath(IVtRecordList& recordList, const KORDocumentRef& document,
                                             KORUnicodeString& givenPath) {
  KORVtiPerfoInstance probe("Save", "KORVtiSaveSingleItem | RetrieveFullPath");
  if (recordList.GetRecordCount() != 1) return StatusFailed;
  givenPath = WithExtension(Text(recordList, "FILE_NAME"), document);
  return StatusOk;
}

// Compares the path sent with the path the PDM gave back and brings the item, the PDM and the
// document's attributes into line. It does not write the document to its new place: saveMode
// becomes 2 for a new path and 1 for the same path, with newPath filled in, and both stay as
// passed in when the document needs no save.
short KORVtiSaveSingleItem::SaveDocumentOnDisk(const KORIDBItemInt_var& item, IVtRecordList& recordList,
                                               const KORUnicodeString& sentPath, const KORUnicodeString& givenPath,
                                               KORUnicodeString& newPath, const KORIDBItemInPDM_var& inPdm,
                                               unsigned char prepared, int& saveMode, unsigned char& newItem,
                                               const KORUnicodeString& documentFileName) {
  KORVtiPerfoInstance probe("Save", "KORVtiSaveSingleItem | SaveDocumentOnDisk");
  bool changed = false;
  KORDirectory folder;
  if (KOROpenDirectory(sentPath, folder) == 0) {
    changed = true;  // a folder was sent: the PDM named the file
  } else {
    const int identical = KORIdenticaleFile(givenPath, sentPath);
    // An answer of 1 means changed and 0 means unchanged. With any other answer the paths count as
    // changed when their texts differ.
    changed = identical == DifferentFiles || (identical != SameFile && givenPath != sentPath);
  }
  if (recordList.GetRecordCount() != 1) return StatusFailed;
  KORDocumentRef document;
  item->GetDocument(document);
  bool wrongName = false;
  bool readOnly = false;
  if (item->IsWholeDocument() && document) {
    readOnly = document->IsReadOnly() && !prepared;
    int dirty = 1;
    // If the host test for changes fails, the document's own modified flag is used, so a failed
    // test does not by itself lead to a needless save or to a missed one.
    if (FAILED(KORVtiIsDirtyForSave(document, dirty))) dirty = document->IsModified() ? 1 : 0;
    const int mappingDirty = KORVtiIsMappingDirty(document);
    // A new path, a document not yet saved, a changed document or changed mapped values each call
    // for a save. A read-only document is left alone unless it was prepared.
    if ((changed || !document->IsSaved() || dirty || mappingDirty) && !readOnly) {
      if (changed) {
        saveMode = 2;
        // A different file for an item already in the PDM means the record now describes another
        // object, so the item takes that identity and is treated as new from here on. This also
        // makes the attributes reload below. An item that was new already took its identity in the
        // first-save step.
        if (!newItem) {
          newItem = 1;
          if (TakeIdentity(recordList, inPdm) != StatusOk) return StatusFailed;
        }
      } else {
        saveMode = 1;
      }
      newPath = givenPath;
    }
  }
  // The document is not loaded or cannot be written, so its file cannot follow the PDM's new name.
  // With the rollback switch off, the PDM is set back to the path that was sent; with it on, the
  // restriction was placed on the record before the save. In both cases the user is told at the
  // end.
  if (item->IsWholeDocument() && (!document || readOnly) && changed) {
    wrongName = true;
    if (!UseRollBackFileNameChange())
      if (const short renamed = RenameFileInVantorel(inPdm, sentPath); renamed != StatusOk) return renamed;
  }
  // A new object's PDM attributes (its identifier, those the PDM filled in) reach the document.
  if (newItem && S_ReLoadAttributes(item, recordList) != 0) {
    // A failed reload adds a report entry and nothing more: the object is already in the PDM and
    // the remaining steps still run.
    KORUnicodeString path;
    item->GetFilePath(path);
    if (document)
      AddErrorToReport("ERR_0013", KORVtiMainCatalog, path, document);
    else
      AddErrorToReport("ERR_0013", KORVtiMainCatalog, path);
  }
  // The PDM gave the item a file name other than its document's. The record is saved a second time
  // with the document's name and the change flag set.
  if (!item->IsWholeDocument() && changed) {
    wrongName = true;
    RecListAddHeader(recordList, "VRCAD_CONFIG_CHANGE", SmallIntSize, SmallIntType);
    recordList.SetValueAsSmallInt("VRCAD_CONFIG_CHANGE", 0, 1);
    recordList.SetValueAsString("FILE_NAME", 0, documentFileName);
    RecListPrintForDebug(recordList, "VtRecordListBeforeSave2");
    // The item keeps its document's file: a refusal leaves the PDM naming another file for it, so the
    // item's save fails with the PDM's status.
    const short kept = VtCADInterface->Save(recordList);
    RecListPrintForDebug(recordList, "VtRecordListBeforeSave2");
    // The cached data is dropped before the status is tested, so a refused second save does not
    // leave the item showing the values of the first.
    if (inPdm) inPdm->ResetAll();
    if (kept != StatusOk) return kept;
  }
  // The identifier is computed from the document's present storage name. In mode 2 the document is
  // meant for another path, so it is not stored here.
  if ((saveMode == 0 || saveMode == 1) && document) {
    KORIDocId id;
    if (SUCCEEDED(KORHolvaneDocId::ComputeIdentifier(KORUnicodeString::FromUTF8(document->GetStorageName()), id)))
      PutHolvaneEnv(document, id);
  }
  // Reached only if the steps above succeeded. The panel names the file as it was sent, which is
  // the name that should have been kept.
  if (wrongName) {
    KORUnicodeString folderName, fileName;
    if (KORSplitPath(sentPath, folderName, fileName) != 0) return StatusFailed;
    ShowWrongNamePanel(fileName);
  }
  return StatusOk;
}

// Sets the folder and file name of the item's PDM object to the given path. It changes the PDM's
// data and no file on disk. The item must already have its object and class identifiers.
short KORVtiSaveSingleItem::RenameFileInVantorel(const KORIDBItemInPDM_var& inPdm, const KORUnicodeString& path) {
  if (!inPdm) return StatusFailed;
  int32_t objectId = 0;
  int16_t classId = 0;
  if (FAILED(inPdm->GetObjectID(objectId)) || FAILED(inPdm->GetClassID(classId))) return StatusFailed;
  IVtObject object;
  if (AttachVtObject(object, classId) != 0) return StatusFailed;
  object.SetObjectId(objectId);
  object.AddAttributes("FILE_NAME;DIRECTORY;");
  KORUnicodeString folder, file;
  if (KORSplitPath(path, folder, file) != 0) return StatusFailed;
  object.SetValue("DIRECTORY", folder.ConvertToVariant());
  object.SetValue("FILE_NAME", file.ConvertToVariant());
  const short status = KORVtiUpdateVtObject(object);
  // The cached record is dropped whether or not the update succeeded, so that the old file name is
  // not used again.
  inPdm->ResetAll();
  return status == StatusOk ? StatusOk : status;
}

// Runs the whole save for one item without dialog. Each step after the PDM save runs only while
// the status is good, and the order matters: the first-save step needs the returned identifiers,
// and the disk step needs the path read back from the record. Automation exceptions become E_FAIL.
HRESULT KORVtiOneDBItemSave(const KORIDBItemInt_var& item, IVtRecordList& recordList) {
  try {
    unsigned char newItem = 0;
    // An item that may not be saved is refused: the caller is told nothing was stored.
    if (FAILED(KORVtiSaveSingleItem::CheckDocument(item, newItem))) return E_FAIL;
    KORUnicodeString documentFileName, sentPath, givenPath, newPath;
    unsigned char loaded = 0;
    if (FAILED(KORVtiSaveSingleItem::PrepareRecordList(item, 0, recordList, documentFileName, sentPath, &loaded)))
      return E_FAIL;
    KORIDBItemInPDM_var inPdm(item.get());
    short status = KORVtiSaveSingleItem::SaveDocInDatabase(0, recordList);
    // The refused values are reported once the save has succeeded, while the record still holds
    // what the PDM returned and before the first-save step adds columns to it.
    if (status == StatusOk) KORVtiReportRefusedValues(item, recordList);
    if (status == StatusOk && newItem) status = KORVtiSaveSingleItem::PrepareRecordListForFirstSave(recordList, inPdm);
    RecListPrintForDebug(recordList, "RecordAfterSave_bis");
    KORDocumentRef document;
    item->GetDocument(document);
    if (status == StatusOk) status = KORVtiSaveSingleItem::RetrieveFullPath(recordList, document, givenPath);
    int saveMode = 0;
    if (status == StatusOk)
      status = KORVtiSaveSingleItem::SaveDocumentOnDisk(item, recordList, sentPath, givenPath, newPath, inPdm, 0, saveMode,
                                                        newItem, documentFileName);
    // The PDM status is reduced to success or failure. E_FAIL here can follow a PDM save that
    // itself succeeded, so it does not prove that nothing was stored.
    return status == StatusOk ? S_OK : E_FAIL;
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
}

// Generates one preview for each extension configured for the item's type and stops at the first
// failure. An item without a type gives E_FAIL, while a type with no extensions counts as success.
HRESULT KORVtiOneItemGeneratePreview(const KORIDBItemInt_var& item) {
  KORIDBItem_var previewed(item.get());
  if (!item || !previewed) return E_FAIL;
  HRESULT result = E_FAIL;
  KORString type;
  if (SUCCEEDED(item->GetItemType(type)) && !type.IsEmpty()) {
    KORListValKORUnicodeString extensions;
    if (const HRESULT found = KORVtiMaskServices::GetPreviewExtension(KORUnicodeString::FromUTF8(type.Std()), extensions);
        FAILED(found)) {
      GetTraceVtiCoexistence().Write(1, (">>>> ERROR getting preview extensions from file type: " + type.Std()).c_str());
      return found;
    }
    result = S_OK;
    for (const KORUnicodeString& extension : extensions) {
      result = previewed->GeneratePreview(extension);
      if (FAILED(result)) {
        GetTraceVtiCoexistence().Write(1, (">>>> ERROR generating preview: " + extension.ToUTF8()).c_str());
        return result;
      }
    }
  }
  // These two run after all previews, and also when the item has no type. The early returns above
  // skip them, so a failed preview leaves the dirty flag and the time stamp as they were.
  S_SetDirtyFlagFromFileTime(item);
  S_UpdateCADTimeStamp(item);
  return result;
}

// Updates the links of one item with a manager of its own and hands the gathered instance rows
// back through instances. The item is passed as not new, so one without children is still sent to
// the PDM. Unlike the manager's loops it adds no ERR_0014 entry and shows no report window, so the
// caller must look at the result.
HRESULT KORVtiOneItemUpdateLinks(const KORIDBItemInt_var& item, IVtRecordList& instances) {
  GetTraceVtiCoexistence().Write(1, "--> ::KORVtiOneItemUpdateLinks()");
  HRESULT result = E_FAIL;
  {
    KORVtiSaveManager manager;
    GetTraceVtiCoexistence().Write(1, "--> KORVtiSaveManager::UpdateLinksNewCLBOneDBItem()");
    try {
      result = manager.UpdateLinksNewCLBOneDBItem(item, 0, instances);
    } catch (const KORAutomationError&) {
      result = E_FAIL;
    }
  }
  GetTraceVtiCoexistence().Write(1, KORUnicodeString::Format("<-- ::KORVtiOneItemUpdateLinks(). rc = 0x%08X",
                                                             static_cast<unsigned>(result)));
  return result;
}

// The save of a document as another document type: the new PDM object of the exchange class, the copy of the
// document written in the work folder where the PDM settled it, and the exchange link from the original.
// Whatever follows the PDM save and fails or is refused takes the PDM save back, so that no PDM object is
// left without its file and no file without its object.
#include "SaveAsTypeManager.h"
#include "session/KORVtiConnectedState.h"

#include "KORDocumentServices.h"
#include "KORFile.h"
#include "KORFmuServices.h"
#include "KORPath.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiSaveAsTypeEntries.h"
#include "WinAutomationError.h"
#include "display/KORVtiMasks.h"
#include "save/KORVtiSaveGuards.h"
#include "session/KORVtiBehaviorTables.h"
#include "session/KORVtiFeatureSwitches.h"
#include "session/KORVtiPanelStyles.h"
#include "session/VTCOMUtil.h"

#include <cstdio>

namespace {

constexpr const char* kCategory = "SaveAsTypeManager";
constexpr const char* kExchangeClass = "Exchange";
constexpr const char* kExchangeLink = "RQX_KOR_EXCHANGE_LNK";
// The PDM's save status of a save its user cancelled in its dialog.
constexpr short kPdmCancelled = 6;
// The deletion of the new object, when it is taken back: no question asked, refused while it is linked.
constexpr short kNoConfirmation = 2;
constexpr short kCheckLinks = 2;

void Notify(const char* key, const KORUnicodeString& parameter = KORUnicodeString()) {
  KORListValKORUnicodeString parameters;
  if (!parameter.IsEmpty()) parameters.Append(parameter);
  (void)KORVtiDlgService::DisplayNotify(key, parameters, KORVtiInformationOKPanel, KORVtiMainCatalog, KORUnicodeString());
}

// Any entry at the path, a folder or a dangling link included.
bool Exists(const KORUnicodeString& path) {
  KORFileStatus status;
  return KORFileStat(path, status, 0) == 0;
}

// The text before the last "." of a file name, the whole name when it has none.
KORUnicodeString BaseName(const KORUnicodeString& fileName) {
  KORUnicodeString base, extension;
  KORSplitExtension(fileName, base, extension);
  return extension.IsEmpty() ? fileName : base;
}

// Whether `path` lies inside `folder` (both real paths).
bool IsInside(const KORUnicodeString& folder, const KORUnicodeString& path) {
  const std::u16string& f = folder.Std();
  const std::u16string& p = path.Std();
  if (f.empty() || p.size() <= f.size() || p.compare(0, f.size(), f) != 0) return false;
  return f.back() == u'/' || p[f.size()] == u'/';
}

bool EndsWithIgnoringCase(const KORUnicodeString& text, const KORUnicodeString& ending) {
  if (ending.IsEmpty() || text.GetLength() < ending.GetLength()) return false;
  return text.SubString(text.GetLength() - ending.GetLength(), ending.GetLength()).ToLower() == ending.ToLower();
}

// A one-row list naming a document by its file and component name, to ask the PDM whether it holds it.
bool PdmHoldsDocument(const KORUnicodeString& path, const KORUnicodeString& component) {
  IVtRecordList probe;
  if (AttachVtRecordList(probe) != 0) return false;
  using namespace KORVtiColumn;
  RecListAddHeader(probe, "FILE_NAME", TextSize, TextType);
  RecListAddHeader(probe, "RQX_COMPONENT_NAME", TextSize, TextType);
  // By the file name alone: the PDM keeps one document per file name, wherever its file lies, and finds a
  // path only as the document whose file lies there.
  KORUnicodeString folder, name;
  if (KORSplitPath(path, folder, name) != 0) name = path;
  probe.SetValueAsString("FILE_NAME", 0, name);
  probe.SetValueAsString("RQX_COMPONENT_NAME", 0, component);
  return VtCADInterface->GetObjectState(probe) >= 0;
}

// A link-behaviours list of the exchange link alone.
short ExchangeLinkBehaviors(IVtRecordList& behaviors) {
  if (AttachVtRecordList(behaviors) != 0) return 1;
  RecListAddHeader(behaviors, "LINK_BEHAVIOR", KORVtiColumn::TextSize, KORVtiColumn::TextType);
  return behaviors.SetValueAsString("LINK_BEHAVIOR", 0, kExchangeLink);
}

}  // namespace

HRESULT KORVtiGetLinkToOriginalDocSetting(KORUnicodeString& value) {
  return FAILED(VR_GetPrivateProfileString(KORVtiSettings::LinkToOriginalDoc, value)) ? E_FAIL : S_OK;
}

SaveAsTypeManager::SaveAsTypeManager(const KORIDBItemInt_var& item, const KORUnicodeString& targetType, int link)
    : _item(item), _targetType(targetType), _link(link) {}

SaveAsTypeManager::~SaveAsTypeManager() {
  _item = KORIDBItemInt_var();
  _targetType = KORUnicodeString();
  _link = 0;
}

HRESULT SaveAsTypeManager::VantorelSaveAsType(KORIProgressTaskUI* progress) {
  KORVtiPerfoInstance probe(kCategory, "VantorelSaveAsType");
  ResetReporter();
  if (!KORVtiIsConnected() || !_item || _targetType.IsEmpty() || KORVtiIsDocValidForVantorel(_item) < 0 || !progress)
    return E_FAIL;

  IVtRecordList source, created;
  if (const HRESULT prepared = PrepareBothRecordLists(source, created); FAILED(prepared)) {
    Notify("RecordlistPreparationFailed");
    return prepared;
  }
  progress->SetRange(0, _link ? 3 : 2);

  // The highest object of the exchange class before the save: an object above it is the one this save made.
  long lastBefore = 0;
  const bool knowsLast = GetLastObjectIdOfClass(kExchangeClass, lastBefore) == 0;
  {
    KORVtiSaveOperationGuard operation;
    if (const HRESULT saved = SaveAsTypeInVantorel(created); FAILED(saved)) return saved;
    if (operation.End() != 0) {
      // The PDM kept none of the operation's writes.
      Notify("SaveAsTypeInVTFailed");
      return E_FAIL;
    }
  }
  NewObject made;
  IVtClass exchange;
  long objectId = 0, classId = 0;
  if (knowsLast && created.GetValueAsInteger("OBJECT_ID", 0, objectId) == 0 &&
      created.GetValueAsInteger("CLASS_ID", 0, classId) == 0 && AttachVtClassByName(exchange, kExchangeClass) == 0 &&
      classId == exchange.GetClassId() && objectId > lastBefore)
    made = {objectId, static_cast<short>(classId)};

  progress->SetProgress(1);
  KORUnicodeString path;
  (void)created.GetValueAsString("FILE_NAME", 0, path);
  bool replaces = false;
  if (const HRESULT allowed = CheckTarget(path, replaces); FAILED(allowed)) {
    DeleteNewObject(made);
    return allowed;
  }
  if (FAILED(SaveAsTypeOnDisc(path))) {
    // A write that failed after it put its file in place leaves that file: it has no object any more.
    if (!replaces && Exists(path)) (void)std::remove(path.ToUTF8().c_str());
    DeleteNewObject(made);
    Notify("SaveAsTypeOnDiscFailed", path);
    return E_FAIL;
  }

  progress->SetProgress(2);
  if (_link) {
    if (const HRESULT linked = CreateAndUpdateLinks(source, created); FAILED(linked)) {
      // The new document and its file are whole; only the link is missing.
      Notify("SaveAsTypeUpdateLinksFailed");
      return linked;
    }
    progress->SetProgress(3);
  }

  KORVtiEmptyUndo();
  KORVtiResetCmdHeaders();
  KORVtiUpdateAllMasksInSession();
  DisplayReporter(KORUnicodeString());
  return S_OK;
}

HRESULT SaveAsTypeManager::PrepareBothRecordLists(IVtRecordList& source, IVtRecordList& created) {
  KORVtiPerfoInstance probe(kCategory, "PrepareBothRecordLists");
  if (!_item) return E_FAIL;
  if (AttachVtRecordList(source) != 0 || AttachVtRecordList(created) != 0) return E_FAIL;
  if (FAILED(RecListAddRecord(source, _item))) return E_FAIL;

  KORUnicodeString itemPath, folder, fileName;
  _item->GetFilePath(itemPath);
  if (KORSplitPath(itemPath, folder, fileName) != 0) return E_FAIL;
  _extension = KORVtiGetExtensionsOfExchangeTarget(_targetType);
  if (_extension.IsEmpty()) return E_FAIL;

  KORUnicodeString fileType, behavior;
  if (const HRESULT typed = KORVtiGetFileTypeOfExchangeTarget(_targetType, fileType); FAILED(typed)) return typed;
  const HRESULT found = KORVtiGetIntegrationBehaviorOfFileType(fileType, behavior);
  if (FAILED(found)) return found;
  KORListValKORUnicodeString exchangeTypes;
  KORVtiState->GetComponentTypesOfClass(kExchangeClass, exchangeTypes);
  KORUnicodeString component;
  const bool whole = exchangeTypes.Locate(fileType) > 0;
  if (!whole) _item->GetComponentName(component);

  // The new file goes to the work folder under the document's name; a name taken on disk or by a document
  // the PDM holds (whose object the save would otherwise update, wherever its file lies) is passed over.
  _workFolder = VtCADInterface->GetDefaultWorkFolder();
  if (_workFolder.IsEmpty()) return E_FAIL;
  const KORUnicodeString base = BaseName(fileName);
  KORUnicodeString path;
  if (KORMakePath(_workFolder, base + _extension, path) != 0) return E_FAIL;
  for (int number = 1; Exists(path) || PdmHoldsDocument(path, component); ++number) {
    const KORUnicodeString numbered = base + KORUnicodeString(u"_") + KORUnicodeString::Format("%d", number) + _extension;
    if (KORMakePath(_workFolder, numbered, path) != 0) return E_FAIL;
  }

  if (FAILED(RecListAddRecord(created, _item, path))) return E_FAIL;
  using namespace KORVtiColumn;
  created.SetValueAsString("FILE_TYPE", 0, fileType);
  created.SetValueAsString("INTEGRATION_BEHAVIOR", 0, behavior);
  if (whole) created.SetValueAsString("RQX_COMPONENT_NAME", 0, KORUnicodeString());
  RecListAddHeader(created, "AllowFileNameChange", SmallIntSize, YesNoType);
  created.SetValueAsBoolean("AllowFileNameChange", 0, true);
  IVtClass exchange;
  if (AttachVtClassByName(exchange, kExchangeClass) == 0 && exchange) {
    RecListAddHeader(created, "USE_CLASS_ID", SmallIntSize, SmallIntType);
    created.SetValueAsSmallInt("USE_CLASS_ID", 0, exchange.GetClassId());
  }
  return found;
}

HRESULT SaveAsTypeManager::SaveAsTypeInVantorel(const IVtRecordList& created) {
  KORVtiPerfoInstance probe(kCategory, "SaveAsTypeInVantorel");
  if (!created || created.GetRecordCount() < 1) return E_FAIL;
  short show = KORVtiUseUI() ? 1 : 0;
  KORVtiRefreshScreen(show ? 1 : 0);
  RecListPrintForDebug(created, "NewRecordListSaveAsType");
  const short status = VtCADInterface->OdmaSave(created, show, 0);
  if (status == 0) return S_OK;
  if (status == kPdmCancelled) return E_ABORT;
  Notify("SaveAsTypeInVTFailed");
  return E_FAIL;
}

HRESULT SaveAsTypeManager::SaveAsTypeOnDisc(const KORUnicodeString& path) {
  KORVtiPerfoInstance probe(kCategory, "SaveAsTypeOnDisc");
  KORDocumentRef document;
  if (_item) _item->GetDocument(document);
  if (!document || path.IsEmpty()) return E_FAIL;
  const std::string target = path.ToUTF8();
  return KORDocumentServices::SaveAs(document, target, KORFmuServices::GetFileExtensionName(target));
}

HRESULT SaveAsTypeManager::CheckTarget(const KORUnicodeString& path, bool& replaces) {
  replaces = false;
  KORUnicodeString folder, fileName, realWork, realFolder;
  // The PDM may settle on another name, or on the folder of a document it held already: the copy is written
  // only into the work folder, under the target's extension.
  if (path.IsEmpty() || KORSplitPath(path, folder, fileName) != 0 || fileName.IsEmpty() ||
      KORGetRealPath(_workFolder, realWork) != 0 || KORGetRealPath(folder, realFolder) != 0 ||
      !(realFolder == realWork || IsInside(realWork, realFolder)) || !EndsWithIgnoringCase(fileName, _extension) ||
      fileName == _extension) {
    Notify("SaveAsTypeOutsideWorkFolder", path);
    return E_FAIL;
  }
  if (!Exists(path)) return S_OK;
  KORFileStatus status;
  if (KORFileStat(path, status, 0) != 0 || !status.isRegularFile) {
    Notify("SaveAsTypeOnDiscFailed", path);
    return E_FAIL;
  }
  // An existing file is replaced only with the user's leave; without user interface the answer is no.
  KORListValKORUnicodeString parameters;
  parameters.Append(path);
  const int answer =
      KORVtiDlgService::DisplayNotify("SaveAsTypeReplaceFile", parameters, KORVtiQuestionPanel, KORVtiMainCatalog, KORUnicodeString());
  if (answer != KORUIButtonYes) return E_ABORT;
  replaces = true;
  return S_OK;
}

void SaveAsTypeManager::DeleteNewObject(const NewObject& made) {
  if (made.objectId <= 0) return;
  short status = 1;
  try {
    IVtSession session = VtCADInterface->GetSession();
    IVtObjectStore store = session ? session.GetObjectStore() : IVtObjectStore();
    IVtBehavior defaults = store ? store.GetDefaultBehavior() : IVtBehavior();
    IVtBehavior behavior = defaults ? defaults.Clone() : IVtBehavior();
    IVtObject object;
    if (behavior && AttachVtObject(object, made.classId) == 0) {
      behavior.SetInvokeScripts(false);
      behavior.SetConfirmAttachedFileDeletion(kNoConfirmation);
      behavior.SetConfirmOperations(kNoConfirmation);
      behavior.SetCheckLinksOnDelete(kCheckLinks);
      object.SetObjectId(made.objectId);
      status = object.DeleteEx(behavior);
    }
  } catch (const KORAutomationError&) {
    status = 1;
  }
  if (status == 0) return;
  // The user is told which object is left, since the save as type ends without its file.
  AddErrorToReport("SaveAsTypeNewObjectKept", KORVtiMainCatalog,
                   KORUnicodeString::Format("The Vantorel object %ld of class %d made for the save as type could "
                                            "not be deleted.",
                                            made.objectId, static_cast<int>(made.classId)));
  DisplayReporter(KORUnicodeString());
}

HRESULT SaveAsTypeManager::CreateAndUpdateLinks(const IVtRecordList& source, const IVtRecordList& created) {
  KORVtiPerfoInstance probe(kCategory, "CreateAndUpdateLinks");
  if (!created || !source || created.GetRecordCount() < 1 || source.GetRecordCount() < 1) return E_FAIL;
  RecListAddHeader(created, "LINK_BEHAVIOR", KORVtiColumn::TextSize, KORVtiColumn::TextType);
  created.SetValueAsString("LINK_BEHAVIOR", 0, kExchangeLink);
  IVtRecordList behaviors;
  if (ExchangeLinkBehaviors(behaviors) != 0) return E_FAIL;
  if (const HRESULT children = GetExistingChildrenOfExchangeType(source, created); FAILED(children)) return children;
  RecListPrintForDebug(source, "VtRecordListSaveAsType");
  RecListPrintForDebug(created, "VtReferencedRecordListSaveAsType");
  RecListPrintForDebug(behaviors, "VtAllLinkBehaviorsSaveAsType");
  return VtCADInterface->UpdateLinks(source, created, behaviors) == 0 ? S_OK : E_FAIL;
}

HRESULT SaveAsTypeManager::GetExistingChildrenOfExchangeType(const IVtRecordList& source, const IVtRecordList& created) {
  KORVtiPerfoInstance probe(kCategory, "GetExistingChildrenOfExchangeType");
  IVtRecordList behaviors, query, result;
  if (ExchangeLinkBehaviors(behaviors) != 0 || AttachVtRecordList(query) != 0 || AttachVtRecordList(result) != 0)
    return E_FAIL;
  if (VtCADInterface->GetLinkedObjects(source, behaviors, query, result) != 0) return E_FAIL;
  RecListPrintForDebug(result, "VtExistingChildrenReclistSaveAsType");
  using namespace KORVtiColumn;
  // The links update replaces every exchange link of the source with those it is given: each child already
  // linked is sent again by its identity, and a child that cannot be read stops the update before it drops
  // any link.
  for (long row = 0; row < result.GetRecordCount(); ++row) {
    long objectId = 0, classId = 0;
    if (result.GetValueAsInteger("OBJECT_ID", row, objectId) != 0 || result.GetValueAsInteger("CLASS_ID", row, classId) != 0)
      return E_FAIL;
    IVtRecordList asked;
    if (AttachVtRecordList(asked) != 0) return E_FAIL;
    for (const char* column : {"CAD_REF_FILE_NAME", "RQX_COMPONENT_NAME", "FILE_TYPE"})
      RecListAddHeader(asked, column, TextSize, TextType);
    IVtRecord record = S_GetObjectAttributes(asked, objectId, static_cast<short>(classId));
    if (!record) return E_FAIL;
    const KORUnicodeString fileName = record.GetValueAsString("CAD_REF_FILE_NAME");
    const KORUnicodeString component = record.GetValueAsString("RQX_COMPONENT_NAME");
    KORUnicodeString fileType = record.GetValueAsString("FILE_TYPE");
    // The behaviour describes the child; the PDM links it by its identity, so a child of a type the exchange
    // table does not know is linked all the same.
    KORUnicodeString base, extension, typeOfExtension, behavior;
    KORSplitExtension(fileName, base, extension);
    if (!extension.IsEmpty() && SUCCEEDED(KORVtiGetFileTypeOfExtension(extension, typeOfExtension)))
      (void)KORVtiGetIntegrationBehaviorOfFileType(typeOfExtension, behavior);
    if (fileType.IsEmpty()) fileType = typeOfExtension;

    RecListAddHeader(created, "OBJECT_ID", IntegerSize, IntegerType);
    RecListAddHeader(created, "CLASS_ID", SmallIntSize, SmallIntType);
    RecListAddHeader(created, "OBJECT_FOUND", SmallIntSize, SmallIntType);
    for (const char* column : {"CAD_REF_FILE_NAME", "RQX_COMPONENT_NAME", "INTEGRATION_BEHAVIOR", "FILE_TYPE", "LINK_BEHAVIOR"})
      RecListAddHeader(created, column, TextSize, TextType);
    const long at = created.GetRecordCount();
    created.SetValueAsString("CAD_REF_FILE_NAME", at, fileName);
    created.SetValueAsString("RQX_COMPONENT_NAME", at, component);
    created.SetValueAsString("INTEGRATION_BEHAVIOR", at, behavior);
    created.SetValueAsString("FILE_TYPE", at, fileType);
    created.SetValueAsString("LINK_BEHAVIOR", at, kExchangeLink);
    created.SetValueAsInteger("OBJECT_ID", at, objectId);
    created.SetValueAsSmallInt("CLASS_ID", at, static_cast<short>(classId));
    created.SetValueAsSmallInt("OBJECT_FOUND", at, 1);
  }
  return S_OK;
}

// KORVtiMigrationManager: documents an older host version registered in the PDM under another component name
// are found by that name (or by what the PDM stores of them), given their name of today, and answer their
// state; the items that could not be migrated are remembered for the connection so the PDM is asked once.
#include "items/KORVtiMigrationManager.h"
#include "session/KORVtiConnectedState.h"

#include "session/KORVantorelServices.h"
#include "session/KORVtiBehaviorTables.h"

#include "KORDocEnvironment.h"
#include "KORDocumentIntrospectionServices.h"
#include "KORFmuServices.h"
#include "KORHashDico.h"
#include "KORIDBItem.h"
#include "KORIDBItemInPDM.h"
#include "KORRawColl.h"
#include "KORVtiEnvVariableServices.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiTraces.h"
#include "session/VTCOMUtil.h"

#include <memory>
#include <vector>

KORVtiStatic<KORListValKORUnicodeString> KORVtiMigrationManager::_FailedComponentNames;
KORVtiStatic<KORListValKORUnicodeString> KORVtiMigrationManager::_FailedItemTypes;

namespace {

constexpr const char* ProbeCategory = "KORVtiMigrationManager";
constexpr const char* ComponentNameColumn = "RQX_COMPONENT_NAME";
constexpr const char* UpgradingDbKey = "vntlUpgradingDb";

// From an item's file path to the 1-based positions of its failures in the two lists. The dictionary holds
// the position lists; the index owns them.
class FailedItemIndex {
 public:
  const KORRawCollint* Positions(const KORUnicodeString& path) const {
    return static_cast<const KORRawCollint*>(_dico.Locate(path));
  }
  void Add(const KORUnicodeString& path, int position) {
    auto* positions = static_cast<KORRawCollint*>(_dico.Locate(path));
    if (!positions) {
      _owned.push_back(std::make_unique<KORRawCollint>());
      positions = _owned.back().get();
      _dico.Insert(path, positions);
    }
    positions->Append(position);
  }

 private:
  KORHashDico _dico{1000};
  std::vector<std::unique_ptr<KORRawCollint>> _owned;
};

// Made at the first failure, deleted by ResetAll.
std::unique_ptr<FailedItemIndex>& Index() {
  static std::unique_ptr<FailedItemIndex> index;
  return index;
}

// The three texts that tell an item apart here.
struct ItemKey {
  KORUnicodeString path;
  KORUnicodeString componentName;
  KORUnicodeString itemType;
};
ItemKey KeyOf(const KORIDBItemInt_var& item) {
  ItemKey key;
  KORString itemType;
  item->GetFilePath(key.path);
  item->GetComponentName(key.componentName);
  item->GetItemType(itemType);
  key.itemType = KORUnicodeString(itemType);
  return key;
}

KORDocumentRef DocumentOf(const KORIDBItemInt_var& item) {
  KORDocumentRef document;
  if (FAILED(item->GetDocument(document))) return nullptr;
  return document;
}

// The host's identifier of the item's document: its own when in session, else the one the "File" environment
// gives its path.
KORIDocId DocIdOf(const KORIDBItemInt_var& item) {
  if (KORDocumentRef document = DocumentOf(item)) return document->GetDocId();
  std::shared_ptr<KORDocEnvironment> environment = KORDocEnvManager::GetEnvironment("File");
  KORUnicodeString path;
  if (!environment || FAILED(item->GetFilePath(path)) || path.IsEmpty()) return {};
  const std::string file = path.ToUTF8();
  std::string extension = KORFmuServices::GetFileExtension(file);
  if (extension.empty()) extension = KORFmuServices::GetFileExtensionName(file);
  return environment->CreateIdentifier(file, extension);
}

// The save stamp of the item's document; empty when it has none (or cannot be read).
KORUnicodeString LastSaveVersionOf(const KORIDBItemInt_var& item) {
  const KORIDocId id = DocIdOf(item);
  std::string stamp;
  if (id.IsEmpty() ||
      FAILED(KORDocumentIntrospectionServices::GetPropertyByKey(id, "KORSummaryInformation.LastSaveVersion", stamp)))
    return {};
  return KORUnicodeString::FromUTF8(stamp);
}

// The UUID of a document's root product through the host. The host keeps one UUID per document file, which
// the root product stored in it shares; a document without root product has none to give.
KORUnicodeString RootProductUuid(const KORDocumentRef& document) {
  if (!document || !document->GetRootProduct()) return {};
  return KORUnicodeString::FromUTF8(document->GetUUID());
}

bool IsDescriptor(const KORBaseUnknown* object) {
  for (; object; object = object->GetExtendedObject())
    if (object->GetLateType() == "KORxPDMInternalDescriptor") return true;
  return false;
}

// "vntlUpgradingDb" of the session's global data is true for the scope and put back as it was on every way out.
class UpgradingDbScope {
 public:
  explicit UpgradingDbScope(IVtVariantList data) : _data(std::move(data)) {
    if (!_data) return;
    _had = _data.IndexOf(UpgradingDbKey) >= 0;
    if (_had) _kept = _data.GetValue(UpgradingDbKey);
    _data.SetValue(UpgradingDbKey, KORVariant(true));
  }
  ~UpgradingDbScope() {
    if (!_data) return;
    try {
      if (_had)
        _data.SetValue(UpgradingDbKey, _kept);
      else
        _data.Delete(UpgradingDbKey);
    } catch (const KORAutomationError&) {
      // A PDM that fails here has failed the migration already; the error that did it is the one reported.
    }
  }
  UpgradingDbScope(const UpgradingDbScope&) = delete;
  UpgradingDbScope& operator=(const UpgradingDbScope&) = delete;

 private:
  IVtVariantList _data;
  bool _had = false;
  KORVariant _kept;
};

// The list found and the state of its document.
struct FoundObject {
  long objectId = KORVtiNoObjectId;
  short classId = KORVtiNoClassId;
  int state = -1;
  bool throughUuid = false;
};

bool Find(const IVtRecordList& list, FoundObject& found) {
  // Look-ups preset the identifiers; an answer still holding them found nothing.
  found.objectId = KORVtiNoObjectId;
  found.classId = KORVtiNoClassId;
  if (VtCADInterface->FindObject(list, found.objectId, found.classId) != 0 || found.classId < 0 ||
      found.objectId == KORVtiNoObjectId)
    return false;
  found.state = VtCADInterface->GetObjectState(list);
  return true;
}

// By its file alone, under an empty component name.
bool FindThroughFile(const IVtRecordList& listB, const KORIDBItemInt_var& item, FoundObject& found) {
  KORUnicodeString column;
  KORVtiMigrationManager::AddItemRecord(listB, item, column, KORUnicodeString());
  return Find(listB, found);
}

bool FindThroughUuid(const IVtRecordList& listA, const KORIDBItemInt_var& item, const KORUnicodeString& uuid,
                     FoundObject& found) {
  KORUnicodeString column;
  KORVtiMigrationManager::AddItemRecord(listA, item, column, uuid);
  found.throughUuid = true;
  return Find(listA, found);
}

// A component or a sheet: by the PDM attribute that stores its part number (a component of a product) or its
// sheet name, as the classes of its component type map that property.
bool FindThroughStoredProperty(const IVtRecordList& listB, const KORIDBItemInt_var& item, const KORUnicodeString& fileType,
                               FoundObject& found) {
  KORUnicodeString column;
  KORVtiMigrationManager::AddItemRecord(listB, item, column, KORUnicodeString());
  KORString itemType;
  item->GetItemType(itemType);
  KORListValKORUnicodeString classes;
  if (FAILED(KORVtiState->GetClassesOfComponentType(KORUnicodeString(itemType), classes))) return false;
  const KORUnicodeString property(fileType.ToUTF8() == "KORProduct" ? "CN_PART_NUMBER" : "CN_SHEET_NAME");
  KORUnicodeString attribute;
  short size = 0, type = 0;
  bool mapped = false;
  for (int i = 1; i <= classes.Size() && !mapped; ++i)
    mapped = KORVtiGetPropertyGroupAttribute(property, attribute, size, type, classes[i]) == 0;
  if (!mapped) return false;
  KORIDBItem_var properties(item.get());
  KORListValKORUnicodeString names, values;
  names.Append(property);
  if (!properties || FAILED(properties->GetProperties(names, values, 0))) return false;
  const int at = names.Locate(property);
  const KORUnicodeString value = at > 0 && at <= values.Size() ? values[at] : KORUnicodeString();
  RecListAddHeader(listB, attribute, size, type);
  if (listB.GetRecordCount() != 1) return false;
  listB.SetValueAsString(attribute, 0, value);
  return Find(listB, found);
}

// Step B: the object of an older document, by the ways its file type allows.
bool FindOlderObject(const KORIDBItemInt_var& item, const IVtRecordList& listA, const IVtRecordList& listB,
                     FoundObject& found) {
  KORUnicodeString fileType;
  item->GetFileType(fileType);
  const std::string type = fileType.ToUTF8();
  const bool whole = item->IsWholeDocument() != 0;
  if (type == "KORPart" || (type == "KORProduct" && whole)) {
    if (KORDocumentRef document = DocumentOf(item)) {
      if (!document->GetRootProduct()) return false;
      const KORUnicodeString uuid = RootProductUuid(document);
      if (uuid.IsEmpty()) return false;
      if (FindThroughUuid(listA, item, uuid, found)) return true;
      found.throughUuid = false;
    }
    return FindThroughFile(listB, item, found);
  }
  if (type == "model") {
    KORUnicodeString uuid;
    if (FAILED(KORVtiMigrationManager::GetItemUuid(item, uuid))) return false;
    return FindThroughUuid(listA, item, uuid, found);
  }
  if (whole) return FindThroughFile(listB, item, found);
  return FindThroughStoredProperty(listB, item, fileType, found);
}

// Step C.2 to C.5: the object found gets the item's component name, written as the PDM's upgrade of it.
short WriteComponentName(const FoundObject& found, const KORUnicodeString& componentName) {
  IVtObject object;
  if (short status = AttachVtObject(object, found.classId); status != 0) return status;
  object.SetObjectId(found.objectId);
  object.AddAllAttributes();
  if (short status = object.Retrieve(); status != 0) return status;
  if (short status = object.SetValue(ComponentNameColumn, componentName.ConvertToVariant()); status != 0) return status;
  IVtSession session = VtCADInterface->GetSession();
  UpgradingDbScope upgrading(session ? session.GetGlobalData() : IVtVariantList());
  try {
    return KORVtiUpdateVtObject(object);
  } catch (const KORAutomationError&) {
    return 1;  // the PDM refusing the write-back is a failed migration, not a fault to report
  }
}

// Step C.6: a new or checked-out document is saved again under its new name, telling the PDM its CAD
// configuration changed. The save's status is not the migration's concern: the object holds the name already.
void SaveAgain(const IVtRecordList& list, const KORUnicodeString& componentName, const KORIDBItemInt_var& item) {
  RecListAddHeader(list, "VRCAD_CONFIG_CHANGE", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
  list.SetValueAsSmallInt("VRCAD_CONFIG_CHANGE", 0, 1);
  list.SetValueAsString(ComponentNameColumn, 0, componentName);
  (void)VtCADInterface->Save(list);
  if (KORIDBItemInPDM_var inPdm{item.get()}) {
    inPdm->ResetClassIDObjectIDRevisionStg();
    inPdm->ResetDirtyFlagValue();
    inPdm->ResetRecordList();
  }
}

void ReportException() {
  GetTraceVti().Write(4, KORString("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!! KORVtiMigrationManager::MigrateWrongUUID: get "
                                   "exception !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"));
  if (KORVtiReportError* error = AddErrorToReport("ERR_0023", "KORVantorelIntegration", KORUnicodeString()))
    error->AddParameter(" MigrateWrongUUID ");
}

}  // namespace

HRESULT KORVtiMigrationManager::GetMigratedState(const KORIDBItemInt_var& item, int* state) {
  if (!item || !state) return E_FAIL;
  if (FindFailedItem(item) == 1) return S_OK;
  *state = MigrateWrongUUID(item);
  if (*state < 0) RecordFailedItem(item);
  return S_OK;
}

int KORVtiMigrationManager::IsWrittenByOlderVersion(const KORUnicodeString& text) {
  // The host writes "<Version>5</Version><Release>13</Release>"; 9 is the length of both opening tags.
  const KORUnicodeString versionOpen("<Version>"), versionClose("</Version>");
  const KORUnicodeString releaseOpen("<Release>"), releaseClose("</Release>");
  const int p1 = text.Search(versionOpen);
  const int p2 = text.Search(versionClose);
  if (p1 < 0 || p2 <= p1 + 9) return 1;
  if (text.SubString(p1 + 9, p2 - p1 - 9).ToUTF8() != "5") return 1;
  const int p3 = text.Search(releaseOpen);
  const int p4 = text.Search(releaseClose);
  if (p3 <= p2 + 9 || p4 <= p3 + 9) return 1;
  int release = 0;
  if (text.SubString(p3 + 9, p4 - p3 - 9).Scan("%d", &release) != 1) return 1;
  return release >= 13 ? 0 : 1;
}

int KORVtiMigrationManager::MigrateWrongUUID(const KORIDBItemInt_var& item) {
  KORVtiPerfoInstance probe(ProbeCategory, "MigrateWrongUUID");
  {
    KORVtiPerfoInstance diagnostic(ProbeCategory, "MigrateWrongUUID/diagnosticold file ?");
    if (!item || !IsWrittenByOlderVersion(LastSaveVersionOf(item))) return -1;
  }
  FoundObject found;
  IVtRecordList listA, listB;
  try {
    if (AttachVtRecordList(listA) != 0 || AttachVtRecordList(listB) != 0) return -1;
    if (!FindOlderObject(item, listA, listB, found) || found.classId < 0) return -1;
  } catch (const KORAutomationError&) {
    return -1;  // the look-up failing is the object not found
  }
  KORUnicodeString componentName;
  item->GetComponentName(componentName);
  try {
    // A refused write (no right, an object another user holds) changes nothing and migrates nothing.
    if (WriteComponentName(found, componentName) != 0) return -1;
    if (found.state == KORPdmState::New || found.state == KORPdmState::CheckedOut) SaveAgain(found.throughUuid ? listA : listB, componentName, item);
  } catch (const KORAutomationError&) {
    ReportException();
    return -1;
  }
  return found.state;
}

HRESULT KORVtiMigrationManager::ResetAll() {
  _FailedComponentNames->RemoveAll();
  _FailedItemTypes->RemoveAll();
  Index().reset();
  return S_OK;
}

HRESULT KORVtiMigrationManager::AddItemRecord(const IVtRecordList& list, const KORIDBItemInt_var& item,
                                             KORUnicodeString& componentColumn, const KORUnicodeString& componentName) {
  componentColumn = ComponentNameColumn;
  KORUnicodeString path, behavior, fileType;
  item->GetFilePath(path);
  item->GetIntegrationBehavior(behavior);
  item->GetFileType(fileType);
  const long row = list.GetRecordCount();
  const struct {
    const char* column;
    const KORUnicodeString& value;
  } values[] = {{"FILE_NAME", path}, {ComponentNameColumn, componentName}, {"INTEGRATION_BEHAVIOR", behavior},
                {"FILE_TYPE", fileType}};
  for (const auto& [column, value] : values) {
    RecListAddHeader(list, column, KORVtiColumn::TextSize, KORVtiColumn::TextType);
    list.SetValueAsString(column, row, value);
  }
  return S_OK;
}

int KORVtiMigrationManager::FindFailedItem(const KORIDBItemInt_var& item) {
  if (!item || !Index()) return 0;
  const ItemKey key = KeyOf(item);
  const KORRawCollint* positions = Index()->Positions(key.path);
  if (!positions) return 0;
  for (int position : *positions)
    if ((*_FailedComponentNames)[position] == key.componentName && (*_FailedItemTypes)[position] == key.itemType)
      return 1;
  return 0;
}

HRESULT KORVtiMigrationManager::RecordFailedItem(const KORIDBItemInt_var& item) {
  if (!item) return E_FAIL;
  if (!Index()) Index() = std::make_unique<FailedItemIndex>();
  const ItemKey key = KeyOf(item);
  _FailedComponentNames->Append(key.componentName);
  _FailedItemTypes->Append(key.itemType);
  Index()->Add(key.path, _FailedComponentNames->Size());
  return S_OK;
}

HRESULT KORVtiMigrationManager::GetItemUuid(const KORIDBItemInt_var& item, KORUnicodeString& uuid) {
  if (!item) return E_FAIL;
  if (KORDocumentRef document = DocumentOf(item)) {
    uuid = KORUnicodeString::FromUTF8(document->GetUUID());
    return S_OK;
  }
  if (!IsDescriptor(item->GetImpl())) return E_FAIL;
  KORUnicodeString given;
  if (FAILED(item->GetUUID(given)) || given.IsEmpty()) return E_FAIL;
  uuid = given;
  return S_OK;
}

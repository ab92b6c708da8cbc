// The assembly-instance records of the save: the rows sent with a product's links and the PDM classes of
// their satellite objects.
#include "save/KORVtiInstanceInfoManager.h"

#include "KORIDBChildrenInt.h"
#include "KORIDBItemInPDM.h"
#include "KORLinkType.h"
#include "KORVtiEnvVariableServices.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiVantorelVersion.h"
#include "WinAutomationError.h"
#include "session/VTCOMUtil.h"

namespace {

using namespace KORVtiColumn;

// Used twice: as the mechanism name that leads to the satellite class, and as the
// RQX_INSTANCE_BEHAVIOR value of every row written, so records are read back through the same
// behaviour they were sent with.
constexpr const char* kInstanceBehavior = "RQX_KORVA_INS_DHL";
constexpr const char* kDocumentsTree = "Documents Tree";
// The answer of the version test, not asked yet.
constexpr uint16_t kNotAsked = 0xFFFF;
// Holds kNotAsked, 0 or 1 for the whole process. kNotAsked is non-zero too, so support must be
// tested with == 1.
uint16_t supportFlag = kNotAsked;
constexpr const char* kCategory = "KORVtiInstanceInfoManager";
constexpr const char16_t* kProductType = u"KORProduct";

// The file types of children whose links carry instance records, fixed at the first test of the process.
const KORListValKORUnicodeString& AcceptedChildTypes() {
  static KORListValKORUnicodeString types;
  static bool built = false;
  if (!built) {
    types = {KORUnicodeString(kProductType), KORUnicodeString(u"KORPart")};
    // The setting is read only while the list is built; changing it later in the process has no
    // effect here.
    if (KORVtiEnvVariableServices::SaveInstanceInfoOnRep()) {
      types.Append(KORUnicodeString(u"cgr"));
      types.Append(KORUnicodeString(u"model"));
    }
    // Set last: if an exception leaves the function earlier, the next call builds again, and the
    // assignment above starts the list afresh, so no type is entered twice.
    built = true;
  }
  return types;
}

// In the order in which a position gives its coefficients and takes them back.
constexpr const char* kPositionColumns[12] = {"RQX_A11", "RQX_A21", "RQX_A31", "RQX_A12", "RQX_A22", "RQX_A32",
                                              "RQX_A13", "RQX_A23", "RQX_A33", "RQX_U1",  "RQX_U2",  "RQX_U3"};

}  // namespace

KORVtiInstanceInfoManager::KORVtiInstanceInfoManager() {
  try {
    (void)AttachVtObjects(_objectCache);  // an unbound cache only means no object is reused
  } catch (const KORAutomationError&) {
  }
}

KORVtiInstanceInfoManager::~KORVtiInstanceInfoManager() = default;

// Looks the link class up by name, then through the session's meta information under two table
// names. Only a positive ID is kept, so a failed lookup is repeated at the next call, while a
// successful one costs nothing afterwards.
int16_t KORVtiInstanceInfoManager::GetDocumentsTreeClassId() {
  if (_documentsTreeClassId > 0) return _documentsTreeClassId;
  IVtClass linkClass;
  if (AttachVtClassByName(linkClass, kDocumentsTree) != 0 || !linkClass.IsBound()) {
    IVtSession session = VtCADInterface->GetSession();
    IVtMetaInfo meta = session.IsBound() ? session.GetMetaInfo() : IVtMetaInfo();
    if (meta.IsBound()) {
      linkClass = meta.GetVtClassByTableName("DOCUME0_TREE");
      if (!linkClass.IsBound()) linkClass = meta.GetVtClassByTableName("DOCUMEN_TREE");
    }
  }
  if (linkClass.IsBound()) _documentsTreeClassId = linkClass.GetClassId();
  return _documentsTreeClassId > 0 ? _documentsTreeClassId : int16_t{-1};
}

const IVtClass& KORVtiInstanceInfoManager::GetInstanceSatelliteClass() {
  // The call to GetDocumentsTreeClassId does more than test: it fills _documentsTreeClassId, which
  // the satellite lookup below reads directly. Each early return hands back the still unbound
  // member, so a later call tries again.
  if (_instanceSatelliteClass.IsBound() || GetDocumentsTreeClassId() <= 0) return _instanceSatelliteClass;
  IVtSession session = VtCADInterface->GetSession();
  IVtMetaInfo meta = session.IsBound() ? session.GetMetaInfo() : IVtMetaInfo();
  if (!meta.IsBound()) return _instanceSatelliteClass;
  IVtClassMechanism mechanism = meta.GetClassMechanismByName(kInstanceBehavior);
  if (!mechanism.IsBound()) return _instanceSatelliteClass;
  _instanceSatelliteClass = VtCADInterface->GetSatelliteClassByCLB(_documentsTreeClassId, mechanism.GetId());
  return _instanceSatelliteClass;
}

IVtObjects KORVtiInstanceInfoManager::RetrieveInstanceObjects(const IVtObject& link) {
  const IVtClass& satellite = GetInstanceSatelliteClass();
  if (!link.IsBound() || !satellite.IsBound()) return IVtObjects();
  return VtCADInterface->RetrieveSatelliteObjects(link, satellite);
}

KORMathTransformation KORVtiInstanceInfoManager::GetMatrix(const IVtObject& instance, KORUnicodeString& name) {
  KORVtiPerfoInstance probe(kCategory, "GetMatrix");
  // Zeroed first because an unbound object or record skips the reading and the array is used all
  // the same.
  double coefficients[12] = {};
  if (instance.IsBound()) {
    IVtRecord record = instance.GetData();
    if (record.IsBound()) {
      // The columns run down the matrix, then the translation: k = 1 is RQX_A21, k = 3 is RQX_A12,
      // k = 9 is RQX_U1. RecListAddInstance writes with the same table, so both must keep one
      // order.
      for (int k = 0; k < 12; ++k) coefficients[k] = record.GetValueAsDouble(kPositionColumns[k]);
      name = record.GetValueAsString("RQX_INSTANCE_NAME");
    }
  }
  return KORMathTransformation(coefficients);
}

// Picks the first child that is linked as a product, has an accepted file type and has a PDM
// object ID, then finds that child's link among the product's PDM links and asks whether the link
// has instance objects. One child stands for the whole product; the others are not examined.
int KORVtiInstanceInfoManager::KORVtiIsInstanceDirty(const KORIDBItemInt_var& item) {
  KORVtiPerfoInstance probe(kCategory, "KORVtiIsInstanceDirty");
  // Without the cache the answer is 0 before the item is even looked at.
  if (!_objectCache.IsBound() || !item) return 0;
  KORUnicodeString fileType;
  item->GetFileType(fileType);
  if (fileType != KORUnicodeString(kProductType)) return 0;
  KORIDBItemInPDM_var product(item.get());
  if (!product) return 0;
  int state = KORPdmState::CheckedOut;
  // A state that cannot be read does not rule the product out.
  if (SUCCEEDED(product->GetState(state)) && state != KORPdmState::CheckedOut) return 0;
  KORIDBChildrenInt_var children;
  if (FAILED(item->GetChildren(children)) || !children) return 0;
  int count = 0;
  children->GetCount(count);
  const KORLinkTypeRef productLink = KORLinkTypeServices::GetProduct();
  // -1 means not found yet; the loop condition stops at the first child that sets it. Child
  // positions count from 1, unlike the cache and record rows below, which count from 0.
  int32_t childObjectId = -1;
  for (int i = 1; i <= count && childObjectId < 0; ++i) {
    KORLinkTypeRef type;
    KORIDBItemInt_var child;
    if (FAILED(children->GetLinkType(i, type)) || !type || !productLink || type->GetName() != productLink->GetName())
      continue;
    if (FAILED(children->GetChild(i, child)) || !child) continue;
    KORUnicodeString childType;
    child->GetFileType(childType);
    KORIDBItemInPDM_var childInPdm(child.get());
    int32_t objectId = -1;
    // A child without a readable, non-negative object ID has no PDM link to look for, so the
    // search moves on to the next one.
    if (!AcceptedChildTypes().Contains(childType) || !childInPdm || FAILED(childInPdm->GetObjectID(objectId)) || objectId < 0)
      continue;
    childObjectId = objectId;
  }
  if (childObjectId < 0) return 0;
  int16_t classId = -1;
  int32_t objectId = -1;
  if (FAILED(product->GetClassID(classId)) || FAILED(product->GetObjectID(objectId))) return 0;

  KORVtiPerfoInstance test(kCategory, "KORVtiIsInstanceDirtyTest");
  IVtObject object;
  for (long k = 0; k < _objectCache.GetCount(); ++k) {
    IVtObject cached = _objectCache.GetItem(k);
    // Objects are matched by class alone, so the cache gains at most one object per product class
    // however many products are tested.
    if (cached.IsBound() && cached.GetClassId() == classId) object = cached;
  }
  if (!object.IsBound()) {
    if (AttachVtObject(object, classId) != 0 || !object.IsBound()) return 0;
    _objectCache.Add(object);
  }
  // Needed on every call: a cached object may still carry the ID of the product tested before it.
  object.SetObjectId(objectId);
  IVtRecordList links;
  if (AttachVtRecordList(links) != 0) return 0;
  IVtObjects linked = object.RetrieveChildrenAndLinks(links);
  if (!linked.IsBound()) return 0;
  const int16_t treeClassId = GetDocumentsTreeClassId();
  if (treeClassId < 0) return 0;
  // One row per link of the product: the link's identifier and its child's.
  for (long row = 0; row < links.GetRecordCount(); ++row) {
    KORVtiPerfoInstance each(kCategory, "KORVtiIsInstanceDirtyFor");
    long linkId = -1, linkedObject = -1, linkedClass = -1;
    // The results of these two reads are not tested: a value left at -1 fails the comparison
    // below, since childObjectId is at least 0 and the class must be positive.
    links.GetValueAsInteger("OBJECT_ID", row, linkedObject);
    links.GetValueAsInteger("CLASS_ID", row, linkedClass);
    if (linkedObject != childObjectId || linkedClass <= 0) continue;
    if (links.GetValueAsInteger("LINK_ID", row, linkId) != 0 || linkId <= 0) continue;
    IVtObject link;
    if (AttachVtObject(link, treeClassId) != 0 || !link.IsBound()) continue;
    link.SetObjectId(linkId);
    IVtObjects instances = RetrieveInstanceObjects(link);
    // The first usable row for the child decides: one or more instance objects give 0, an empty or
    // unbound collection gives 1. Further links to the same child are not read.
    return instances.IsBound() && instances.GetCount() > 0 ? 0 : 1;
  }
  return 0;
}

HRESULT KORVtiInstanceInfoManager::RecListAddInstance(const IVtRecordList& recordList, const KORUnicodeString& fileName,
                                                      const KORUnicodeString& componentName,
                                                      const KORUnicodeString& behavior,
                                                      const KORUnicodeString& instanceName,
                                                      const KORMathTransformation* position,
                                                      KORListValKORUnicodeString& names) {
  KORVtiPerfoInstance probe("KORVtiInstanceInfoManager", "RecListAddInstance");
  // Leaves before the headers are added, so a null position does not touch the record list at all.
  if (!position) return S_OK;
  for (const char* text : {"FILE_NAME", "RQX_COMPONENT_NAME", "INTEGRATION_BEHAVIOR", "RQX_INSTANCE_NAME",
                           "RQX_INSTANCE_BEHAVIOR"})
    RecListAddHeader(recordList, text, TextSize, TextType);
  for (const char* number : kPositionColumns) RecListAddHeader(recordList, number, DoubleSize, DoubleType);
  // Tested after the headers but before any value is set: the E_FAIL leaves the columns in place
  // and adds no row.
  if (behavior.IsEmpty()) return E_FAIL;
  // Rows count from 0, so the count is the index of the new row: with 3 rows present, values go to
  // row 3. It is read once, because setting the first value may already change the count.
  const long row = recordList.GetRecordCount();
  double coefficients[12] = {};
  position->GetCoefficients(coefficients, 12);
  recordList.SetValueAsString("FILE_NAME", row, fileName);
  recordList.SetValueAsString("RQX_COMPONENT_NAME", row, componentName);
  recordList.SetValueAsString("INTEGRATION_BEHAVIOR", row, behavior);
  recordList.SetValueAsString("RQX_INSTANCE_NAME", row, instanceName);
  recordList.SetValueAsString("RQX_INSTANCE_BEHAVIOR", row, kInstanceBehavior);
  for (int k = 0; k < 12; ++k) recordList.SetValueAsDouble(kPositionColumns[k], row, coefficients[k]);
  names.Append(instanceName);
  return S_OK;
}

HRESULT KORVtiInstanceInfoManager::RecListAddInstances(const IVtRecordList& recordList, const KORIDBItemInt_var& child,
                                                       const KORUnicodeString& instanceName,
                                                       const KORMathTransformation* position) {
  // The getters' results are not tested; a behaviour left empty by a failed read is refused with
  // E_FAIL by RecListAddInstance.
  if (!child) return E_FAIL;
  KORUnicodeString behavior, componentName, path;
  child->GetIntegrationBehavior(behavior);
  child->GetComponentName(componentName);
  child->GetFilePath(path);
  // Only satisfies the parameter; the collected name is dropped on return.
  KORListValKORUnicodeString names;
  return RecListAddInstance(recordList, path, componentName, behavior, instanceName, position, names);
}

bool KORVtiInstanceInfoManager::IsInstanceInfoSupported() {
  if (supportFlag != kNotAsked) return supportFlag == 1;
  // Set before the question is put, so a version that cannot be read counts as unsupported for the
  // rest of the process, not as a reason to ask again.
  supportFlag = 0;
  double version = 0;
  int servicePack = 0;
  if (SUCCEEDED(KORVtiGetVantorelCodeVersionAndSP(version, servicePack))) {
    // Versions are compared in hundredths, as the client writes them (5.2 is 5.20).
    const int hundredths = static_cast<int>(version * 100 + 0.5);
    // Adding 0.5 before the cast guards against 5.19 * 100 falling just under 519. So 5.19 SP7 is
    // refused and SP8 accepted, 5.2 gives 520 and needs SP2, and 5.21 gives 521 and passes with
    // any service pack.
    if ((hundredths == 519 && servicePack >= 8) || (hundredths == 520 && servicePack >= 2) || hundredths >= 521)
      supportFlag = 1;
  }
  return supportFlag == 1;
}

void KORVtiInstanceInfoManager::ResetSupport() { supportFlag = kNotAsked; }

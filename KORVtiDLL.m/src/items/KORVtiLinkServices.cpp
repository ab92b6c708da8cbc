// The PDM objects an object links to, and whether a document is among another's DB children.
#include "items/KORVtiLinkServices.h"

#include "IVt.h"
#include "KORIDBChildrenInt.h"
#include "KORFile.h"
#include "KORSession.h"
#include "KORIDBItemInt.h"
#include "KORVtiItemManager.h"
#include "KORVtiPerfoManager.h"
#include "WinAutomationError.h"
#include "session/KORVtiBehaviorTables.h"
#include "session/VTCOMUtil.h"

namespace {

constexpr const char* kCategory = "KORVtiLinkServices";

using namespace KORVtiColumn;

// What the object's own attributes and its unreachable item tell of it; empty where nothing could be read.
struct Described {
  KORUnicodeString fileName, componentName, itemType, behavior;
};

Described Describe(int32_t objectId, int16_t classId, const IVtRecordList& attributes) {
  Described described;
  IVtRecord record = S_GetObjectAttributes(attributes, objectId, classId);
  if (!record.IsBound()) return described;
  // The item the manager keeps for the file name (made when it has none) tells its type and behaviour by
  // the name alone, whether or not the file is in session.
  const KORUnicodeString cadFile = record.GetValueAsString("CAD_REF_FILE_NAME");
  KORIDBItemInt_var unreachable;
  if (!cadFile.IsEmpty()) unreachable = KORVtiItemManager::MakeUnreachable(cadFile.ToUTF8());
  if (unreachable) {
    KORString type;
    if (SUCCEEDED(unreachable->GetItemType(type))) described.itemType = KORUnicodeString(type);
    unreachable->GetIntegrationBehavior(described.behavior);
  }
  described.fileName = record.GetValueAsString("FILE_NAME");
  described.componentName = record.GetValueAsString("RQX_COMPONENT_NAME");
  return described;
}

// The query both forms send, up to the answer of the PDM in `result`. `leftOut` is null for the first form.
// S_FALSE when the second form has no behaviour left to ask for. `withFileName` asks the PDM for each linked
// object's "CAD_REF_FILE_NAME" in the same answer.
HRESULT Query(int32_t objectId, int16_t classId, const KORListValKORUnicodeString* leftOut, IVtRecordList& result,
              bool withFileName = false) {
  IVtRecordList object, behaviors, attributes, format;
  if (AttachVtRecordList(object) != 0) return E_FAIL;
  RecListAddHeader(object, "OBJECT_ID", IntegerSize, IntegerType);
  RecListAddHeader(object, "CLASS_ID", SmallIntSize, SmallIntType);
  RecListAddHeader(object, "OBJECT_FOUND", SmallIntSize, SmallIntType);
  object.SetValueAsInteger("OBJECT_ID", 0, objectId);
  object.SetValueAsSmallInt("CLASS_ID", 0, classId);
  object.SetValueAsSmallInt("OBJECT_FOUND", 0, 1);

  if (AttachVtRecordList(behaviors) != 0) return E_FAIL;
  RecListAddHeader(behaviors, "LINK_BEHAVIOR", TextSize, TextType);

  if (AttachVtRecordList(attributes) != 0) return E_FAIL;
  for (const char* column : {"CAD_REF_FILE_NAME", "FILE_NAME", "RQX_COMPONENT_NAME", "FILE_TYPE"})
    RecListAddHeader(attributes, column, TextSize, TextType);
  const Described described = Describe(objectId, classId, attributes);

  for (const char* column : {"FILE_NAME", "RQX_COMPONENT_NAME", "FILE_TYPE", "INTEGRATION_BEHAVIOR"})
    RecListAddHeader(object, column, TextSize, TextType);
  object.SetValueAsString("FILE_NAME", 0, described.fileName);
  object.SetValueAsString("RQX_COMPONENT_NAME", 0, described.componentName);
  object.SetValueAsString("FILE_TYPE", 0, described.itemType);
  object.SetValueAsString("INTEGRATION_BEHAVIOR", 0, described.behavior);

  KORListValKORUnicodeString table;
  if (!described.behavior.IsEmpty() && FAILED(KORVtiGetLinkBehaviors(described.behavior, table)))
    table = KORListValKORUnicodeString();
  for (const KORUnicodeString& behavior : table)
    if (!leftOut || !leftOut->Contains(behavior))
      behaviors.SetValueAsString("LINK_BEHAVIOR", behaviors.GetRecordCount(), behavior);
  // The PDM reads a list without behaviours as "every behaviour": the second form would then get back
  // exactly the links it was asked to leave out.
  if (leftOut && behaviors.GetRecordCount() == 0) return S_FALSE;

  if (AttachVtRecordList(result) != 0 || AttachVtRecordList(format) != 0) return E_FAIL;
  RecListAddHeader(format, "OBJECT_ID", IntegerSize, IntegerType);
  RecListAddHeader(format, "CLASS_ID", SmallIntSize, SmallIntType);
  if (withFileName) RecListAddHeader(format, "CAD_REF_FILE_NAME", TextSize, TextType);
  if (VtCADInterface->GetLinkedObjects(object, behaviors, format, result) != 0) return E_FAIL;
  return S_OK;
}

}  // namespace

HRESULT KORVtiLinkServices::GetLinkedObjects(int32_t& objectId, int16_t& classId, KORRawCollint& objectIds,
                                             KORRawCollint& classIds, KORListValKORUnicodeString& fileNames) {
  KORVtiPerfoInstance probe(kCategory, "GetLinkedObjects");
  try {
    // The file names come with the links, in one round trip however many objects are linked.
    IVtRecordList result;
    if (Query(objectId, classId, nullptr, result, true) != S_OK) return E_FAIL;
    const long rows = result.GetRecordCount();
    if (rows > 0 && result.GetHeaderIndex("CAD_REF_FILE_NAME") < 0) return E_FAIL;
    for (long row = 0; row < rows; ++row) {
      long linkedObject = 0, linkedClass = 0;
      KORUnicodeString fileName;
      if (result.GetValueAsInteger("OBJECT_ID", row, linkedObject) != 0 ||
          result.GetValueAsInteger("CLASS_ID", row, linkedClass) != 0)
        return E_FAIL;
      // An object without a file name answers an empty one, as its own attributes would.
      if (result.GetValueAsString("CAD_REF_FILE_NAME", row, fileName) != 0) fileName = KORUnicodeString();
      objectIds.Append(static_cast<int>(linkedObject));
      classIds.Append(static_cast<int>(linkedClass));
      fileNames.Append(fileName);
    }
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
  return S_OK;
}

HRESULT KORVtiLinkServices::GetLinkedObjects(int32_t objectId, int16_t classId, KORRawCollint& objectIds,
                                             KORRawCollint& classIds, const KORListValKORUnicodeString& leftOut,
                                             int) {
  KORVtiPerfoInstance probe(kCategory, "GetLinkedObjects");
  try {
    IVtRecordList result;
    const HRESULT asked = Query(objectId, classId, &leftOut, result);
    if (asked == S_FALSE) return S_OK;
    if (asked != S_OK) return E_FAIL;
    for (long row = 0; row < result.GetRecordCount(); ++row) {
      long linkedObject = 0, linkedClass = 0;
      if (result.GetValueAsInteger("OBJECT_ID", row, linkedObject) != 0 ||
          result.GetValueAsInteger("CLASS_ID", row, linkedClass) != 0)
        return E_FAIL;
      objectIds.Append(static_cast<int>(linkedObject));
      classIds.Append(static_cast<int>(linkedClass));
    }
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
  return S_OK;
}

int KORVtiLinkServices::IsVisibleAsExternalLink(const KORDocumentRef& first, const KORDocumentRef& second) {
  KORVtiPerfoInstance probe(kCategory, "IsVisibleAsExternalLink");
  if (!first || !second) return 0;
  KORIDBItemInt_var item(first->GetObject());
  if (!item) return 0;
  KORIDBChildrenInt_var children;
  {
    KORVtiPerfoInstance lookUp(kCategory, "IsVisibleAsExternalLink|GetChildren");
    if (FAILED(item->GetChildren(children)) || !children) return 0;
  }
  int count = 0;
  if (FAILED(children->GetCount(count))) return 0;
  for (int i = 1; i <= count; ++i) {
    KORIDBItemInt_var child;
    if (FAILED(children->GetChild(i, child)) || !child) continue;
    KORDocumentRef document;
    if (SUCCEEDED(child->GetDocument(document)) && document == second) return 1;
  }
  return 0;
}

void KORVtiLinkServices::MissingPointedFiles(const KORDocumentRef& document, KORListValKORUnicodeString& paths) {
  KORVtiPerfoInstance probe(kCategory, "MissingPointedFiles");
  if (!document) return;
  // From the document's own links: asking its items' children would make items for the files not loaded.
  KORSession* session = KORSession::GetPtrSession();
  for (const std::string& pointed : document->GetPointedPaths()) {
    if (pointed.empty() || (session && session->FindDocumentByPath(pointed))) continue;
    const KORUnicodeString path = KORUnicodeString::FromUTF8(pointed);
    KORFileStatus status;
    if (KORFileStat(path, status) == 0) continue;
    bool listed = false;
    for (const KORUnicodeString& known : paths) listed = listed || known == path;
    if (!listed) paths.Append(path);
  }
}

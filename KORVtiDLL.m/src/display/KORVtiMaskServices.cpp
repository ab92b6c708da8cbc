// The PDM's file types for the state display and the previews: identifier look-up by name, preview masks
// and extensions, with their process-wide caches.
#include "display/KORVtiMaskServices.h"

#include "KORVtiPerfoManager.h"
#include "session/VTCOMUtil.h"
#include "session/VTCOMUtilDetail.h"

KORVtiStatic<KORRawCollint> KORVtiMaskServices::_MaskFileTypeIds;
KORVtiStatic<KORListValKORUnicodeString> KORVtiMaskServices::_MaskTexts;
KORVtiStatic<KORRawCollint> KORVtiMaskServices::_FileTypeObjectIds;
KORVtiStatic<KORListValKORUnicodeString> KORVtiMaskServices::_FileTypeNames;

namespace {

// The PDM's application tool of a file type that lists its preview masks, and the value holding them.
constexpr short kPreviewToolKind = 5;
constexpr const char* kMaskValueName = "DDE_COMMAND_RUN";

// Asks the PDM for the one "File Type" object of that name. The name is bound as the query's parameter,
// never pasted into the statement, so no name can change what the query reads.
int QueryFileTypeObjectId(const KORUnicodeString& fileTypeName) {
  IVtSession session = VTCOMUtilDetail::ConnectedSession();
  IVtObjectStore store = session.GetObjectStore();
  IVtSimpleQuery query = store.NewSimpleQuery();
  IVtClass fileTypeClass = session.GetMetaInfo().GetVtClassByName("File Type");
  if (!session || !store || !query || !fileTypeClass) return -1;
  query.SetSelectStatement(
      KORUnicodeString::Format("SELECT * FROM %d WHERE RQX_NAME=$PARAM1", int(fileTypeClass.GetClassId())));
  IVtRecordList parameters = query.GetParameters();
  if (!parameters) return -1;
  RecListAddHeader(parameters, "PARAM1", 255, KORVtiColumn::TextType);
  if (parameters.SetValueAsString("PARAM1", 0, fileTypeName) != 0) return -1;
  if (query.Run() != 0) return -1;
  IVtRecordList result = query.GetQueryResult();
  if (!result || result.GetRecordCount() != 1) return -1;
  long objectId = -1;
  if (result.GetValueAsInteger("OBJECT_ID", 0, objectId) != 0) return -1;
  return static_cast<int>(objectId);
}

}  // namespace

int KORVtiMaskServices::GetFileTypeObjectId(const KORUnicodeString& fileTypeName) {
  KORListValKORUnicodeString& names = *_FileTypeNames;
  KORRawCollint& ids = *_FileTypeObjectIds;
  if (names.Size() != ids.Size()) {
    names.RemoveAll();
    ids.RemoveAll();
  }
  if (const int at = names.Locate(fileTypeName)) return ids[at];
  int objectId = -1;
  try {
    objectId = QueryFileTypeObjectId(fileTypeName);
  } catch (const KORAutomationError&) {
    return -1;
  }
  if (objectId == -1) return -1;
  names.Append(fileTypeName);
  ids.Append(objectId);
  return objectId;
}

HRESULT KORVtiMaskServices::GetMasksFromVantorel(int& fileTypeObjectId, KORUnicodeString& maskText) {
  KORVtiPerfoInstance probe("KORVtiMaskServices", "GetMasksFromVantorel");
  KORRawCollint& ids = *_MaskFileTypeIds;
  KORListValKORUnicodeString& texts = *_MaskTexts;
  if (const int at = ids.Locate(fileTypeObjectId); at && at <= texts.Size()) {
    maskText = texts[at];
    return S_OK;
  }
  try {
    IVtApplicationTools tools = VTCOMUtilDetail::ConnectedMetaInfo().GetDefaultApplicationTools();
    IVtApplicationTool tool = tools.ItemByFileType(fileTypeObjectId, kPreviewToolKind);
    if (!tool) return E_FAIL;
    const KORUnicodeString text = tool.GetValueByName(kMaskValueName);
    // Both lists grow together, so a position found in one is valid in the other.
    if (ids.Size() != texts.Size()) {
      ids.RemoveAll();
      texts.RemoveAll();
    }
    ids.Append(fileTypeObjectId);
    texts.Append(text);
    maskText = text;
    return S_OK;
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
}

HRESULT KORVtiMaskServices::GetPreviewMasks(int& fileTypeObjectId, KORListValKORUnicodeString& masks) {
  KORVtiPerfoInstance probe("KORVtiMaskServices", "GetPreviewMasks");
  masks.RemoveAll();
  KORUnicodeString text;
  const HRESULT status = GetMasksFromVantorel(fileTypeObjectId, text);
  if (FAILED(status)) return status;
  const KORUnicodeString comma(u",");
  for (int start = 0; start <= text.GetLength();) {
    int end = text.Search(comma, start);
    if (end < 0) end = text.GetLength();
    const KORUnicodeString mask = text.SubString(start, end - start).Strip();
    if (!mask.IsEmpty() && !masks.Contains(mask)) masks.Append(mask);
    start = end + 1;
  }
  return status;
}

HRESULT KORVtiMaskServices::GetPreviewExtension(const KORUnicodeString& fileTypeName,
                                                KORListValKORUnicodeString& extensions) {
  KORVtiPerfoInstance probe("KORVtiMaskServices", "GetPreviewExtension");
  extensions.RemoveAll();
  int fileTypeObjectId = GetFileTypeObjectId(fileTypeName);
  if (fileTypeObjectId == -1) return E_FAIL;
  KORListValKORUnicodeString masks;
  const HRESULT status = GetPreviewMasks(fileTypeObjectId, masks);
  for (const KORUnicodeString& mask : masks) {
    // The dot is looked for from the start, so that "*.jpg" gives "jpg"; a mask that opens with its dot
    // names no file and gives nothing.
    const int dot = mask.SearchChar(u'.');
    if (dot > 0 && dot + 1 < mask.GetLength()) extensions.Append(mask.SubString(dot + 1));
  }
  return status;
}

HRESULT KORVtiMaskServices::ResetAll() {
  KORVtiPerfoInstance probe("KORVtiMaskServices", "ResetAll");
  _MaskFileTypeIds->RemoveAll();
  _MaskTexts->RemoveAll();
  return S_OK;
}

void KORVtiMaskServices::ForgetFileTypes() {
  _FileTypeNames->RemoveAll();
  _FileTypeObjectIds->RemoveAll();
}

// The file-descriptor item: a file's properties read through its document's own item, opening the document
// for the read only when it is not in session.
#include "items/KOREFileDescriptorDBItem.h"

#include <KORDocumentServices.h>
#include <KORHolvaneDocId.h>
#include <KORVtiPerfoManager.h>
#include <KORVtiPreviewServices.h>
#include <KORVtiUnloadServices.h>

KORVtiImplementClass(KOREFileDescriptorDBItem, KORDataExtension, KOREZELVtiDBItem, "KORxPDMInternalDescriptor")
KORImplementTIE(KORIDBItem, KOREFileDescriptorDBItem)

int KOREFileDescriptorDBItem::OpenDocument(KORDocumentRef& document) {
  KORVtiPerfoInstance probe("DBItem", "FileDescriptor::OpenDocument");
  if (document) return 0;
  KORIDBItemInt_var item = ItemInt();
  KORUnicodeString identifier;
  if (!item || FAILED(item->GetFilePath(identifier)) || identifier.IsEmpty()) return 0;
  const std::string path = identifier.ToUTF8();
  if (SUCCEEDED(KORDocumentServices::GetDocumentInSession(path, document)) && document) return 0;
  KORIDocId id;
  if (SUCCEEDED(KORHolvaneDocId::ComputeIdentifier(identifier, id)) &&
      SUCCEEDED(KORDocumentServices::GetDocumentInSession(id, document)) && document)
    return 0;
  document = nullptr;
  KORStartOpen();
  KORDocumentRef opened;
  if (SUCCEEDED(KORDocumentServices::Open(path, opened, 0)) && opened) {
    KORLockDocument(opened);
    document = opened;
  }
  return 1;  // the open bracket is this item's to end, also when the open failed
}

HRESULT KOREFileDescriptorDBItem::CloseDocument(KORDocumentRef& document) {
  KORVtiPerfoInstance probe("DBItem", "FileDescriptor::CloseDocument");
  if (document) {
    (void)KORUnLockDocument(document);
    (void)KORVtiUnload(document, 0);
  }
  KOREndOpen();
  document = nullptr;
  return S_OK;
}

HRESULT KOREFileDescriptorDBItem::GetProperties(KORListValKORUnicodeString& names, KORListValKORUnicodeString& values,
                                                int keepInCache) {
  KORVtiPerfoInstance probe("DBItem", "FileDescriptor::GetProperties");
  CheckCache();
  HRESULT result = S_OK;
  if (!_propertyCacheValid) {
    result = E_FAIL;
    KORProhibitLoadScope noLinkedDocuments;  // only the file itself is read, not what it points to
    KORDocumentRef document;
    const int opened = OpenDocument(document);
    if (document) {
      _cachedNames = names;
      _cachedValues.RemoveAll();
      KORIDBItem_var documentItem(document->GetObject());
      result = documentItem ? documentItem->GetProperties(_cachedNames, _cachedValues, 1) : E_FAIL;
      KeepCacheIfAllowed(result, keepInCache);
    }
    if (opened) CloseDocument(document);
  }
  return AnswerFromCache(result, names, values);
}

HRESULT KOREFileDescriptorDBItem::SetProperty(const KORUnicodeString&, const KORUnicodeString&) { return S_OK; }

HRESULT KOREFileDescriptorDBItem::GeneratePreview(const KORUnicodeString& format) {
  KORVtiPerfoInstance probe("DBItem", "FileDescDBItem::GeneratePreview");
  KORIDBItemInt_var item = ItemInt();
  KORUnicodeString path;
  if (item && SUCCEEDED(item->GetFilePath(path)))
    (void)KORVtiPreviewServices::CreateFilePreview(path, format);  // a file that cannot be read has no preview
  return S_OK;
}

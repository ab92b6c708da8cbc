// Document tests: which documents the PDM holds, when one needs saving, where its file lies.
#include "KORVtiDocServices.h"

#include "KOREDBItemIntAdapter.h"

#include <KORDocumentObject.h>
#include <KORSession.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {
KOREDBItemIntDocument* DocumentItem(const KORDocumentRef& document) {
  if (!document) return nullptr;
  KORIDBItemInt_var item(document->GetObject());
  return item ? dynamic_cast<KOREDBItemIntDocument*>(item.get()) : nullptr;
}
}  // namespace

int KORVtiIsDocValidForVantorel(const KORDocumentRef& document) {
  if (!document) return -1;
  for (const char* type : {"KORPart", "KORProduct", "KORDrawing", "cgr"})
    if (document->GetType() == type) return 0;
  return -2;
}

int KORVtiIsDocValidForVantorel(const KORIDBItemInt_var& item) {
  if (!item) return -1;
  KORDocumentRef document;
  item->GetDocument(document);
  return KORVtiIsDocValidForVantorel(document);
}

HRESULT KORVtiIsDirty(const KORDocumentRef& document, int& dirty) {
  dirty = 0;
  if (!document) return E_FAIL;
  dirty = document->IsDirty() ? 1 : 0;
  return S_OK;
}

HRESULT KORVtiIsDirtyForSave(const KORDocumentRef& document, int& dirty) {
  if (FAILED(KORVtiIsDirty(document, dirty))) return E_FAIL;
  std::error_code ec;
  if (!document->IsSaved() || document->GetPhysicalPath().empty() ||
      !std::filesystem::exists(document->GetPhysicalPath(), ec))
    dirty = 1;
  return S_OK;
}

int KORVtiIsMappingDirty(const KORDocumentRef& document) {
  KOREDBItemIntDocument* item = DocumentItem(document);
  return item ? item->IsMappingDirty() : 0;
}

void KORVtiSetMappingDirty(const KORDocumentRef& document) {
  if (KOREDBItemIntDocument* item = DocumentItem(document)) item->SetMappingDirty(1);
}

void KORVtiUnsetMappingDirty(const KORDocumentRef& document) {
  if (KOREDBItemIntDocument* item = DocumentItem(document)) item->SetMappingDirty(0);
}

HRESULT KORVtjGetPhysicalPath(const KORDocumentRef& document, KORUnicodeString& path) {
  path = KORUnicodeString();
  if (!document || document->GetPhysicalPath().empty()) return E_FAIL;
  path = KORUnicodeString::FromUTF8(document->GetPhysicalPath());
  return S_OK;
}

bool KORVtiAreSamePaths(const std::string& path1, const std::string& path2) {
  if (path1.empty() || path2.empty() || path1.size() != path2.size()) return false;
  auto fold = [](unsigned char c) { return c == '\\' ? '/' : std::tolower(c); };
  return std::equal(path1.begin(), path1.end(), path2.begin(),
                    [&](char a, char b) { return fold(static_cast<unsigned char>(a)) == fold(static_cast<unsigned char>(b)); });
}

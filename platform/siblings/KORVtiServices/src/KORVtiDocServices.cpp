// Document tests: which documents the PDM holds, when one needs saving, where its file lies.
#include "KORVtiDocServices.h"

#include "KOREDBItemIntAdapter.h"
#include "KORVtiTraces.h"

#include <KORDocumentObject.h>
#include <KORDocumentIntrospectionServices.h>
#include <KORDocumentServices.h>
#include <KORDocumentTypes.h>
#include <KORFrame.h>
#include <KORProduct.h>
#include <KORSession.h>
#include <KORUndo.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

namespace {
// Answers questions about documents and their files for the save and load steps: whether the PDM
// takes a type, whether a document needs saving, and which host version can read it. The validity
// tests all rest on the type table in KORVtiIntegrationBehaviorOfType. The mapping flag is kept on
// the document's item, which DocumentItem finds, so a document without such an item reads as not
// dirty and ignores being set. The remaining functions act on undo stacks, editors, product
// contents and file attributes.
KOREDBItemIntDocument* DocumentItem(const KORDocumentRef& document) {
  if (!document) return nullptr;
  KORIDBItemInt_var item(document->GetObject());
  return item ? dynamic_cast<KOREDBItemIntDocument*>(item.get()) : nullptr;
}
}  // namespace

// The comparison is exact and case sensitive, so "korpart" gives the empty text. A type added here
// is at once accepted by the validity tests, which only check for a non-empty answer.
const char* KORVtiIntegrationBehaviorOfType(std::string_view type) {
  if (type == "KORPart") return "RQX_KORVA_PART";
  if (type == "KORProduct") return "RQX_KORVA_PRODUCT";
  if (type == "KORDrawing") return "RQX_KORVA_DRAWING";
  if (type == "cgr") return "RQX_KORVA_REPRESENT";
  return "";
}

namespace {
bool IsTypeHeldByVantorel(std::string_view type) { return *KORVtiIntegrationBehaviorOfType(type) != '\0'; }
}  // namespace

bool KORVtiGetVantorelTypeFromKORVAType(std::string_view extension) { return IsTypeHeldByVantorel(extension); }

// 0 means valid, -1 no document and -2 a type the PDM does not hold, so the result must not be
// used as a boolean.
int KORVtiIsDocValidForVantorel(const KORDocumentRef& document) {
  if (!document) return -1;
  return IsTypeHeldByVantorel(document->GetType()) ? 0 : -2;
}

int KORVtiIsPathValidForVantorel(const KORUnicodeString& path) {
  if (path.IsEmpty()) return -1;
  const auto info = KORDocumentTypes::FindByPath(path.ToUTF8());
  return info && IsTypeHeldByVantorel(info->type) ? 0 : -2;
}

// An item whose document is not loaded gives -1, not -2, because the document stays null.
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

// Adds to the plain dirty flag the cases where no current file exists: never saved, no path, or
// the file gone from disk. An unmodified document whose file was deleted therefore still gives 1.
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

// Equal when they differ only in letter case and slash direction: "C:\A.cgr" matches "c:/a.cgr".
// Nothing is resolved on disk, so "a/../b" and "b" differ, and an empty path matches nothing, not
// even another empty one.
bool KORVtiAreSamePaths(const std::string& path1, const std::string& path2) {
  if (path1.empty() || path2.empty() || path1.size() != path2.size()) return false;
  auto fold = [](unsigned char c) { return c == '\\' ? '/' : std::tolower(c); };
  return std::equal(path1.begin(), path1.end(), path2.begin(),
                    [&](char a, char b) { return fold(static_cast<unsigned char>(a)) == fold(static_cast<unsigned char>(b)); });
}

void KORVtiEmptyUndo() { KORAfrEmptyUndo(); }

void KORVtiEmptyUndoEditorsOfDocuments(const std::vector<KORDocumentRef>& documents) {
  for (const KORDocumentRef& document : documents)
    if (document) KORAfrEmptyUndoOfDocument(document);
}

// Carries on after a failure, so E_FAIL can come with some components already inserted; added
// tells which. With two products and three paths it can hold six entries, one per insertion.
HRESULT KORVtiAddSelectedComponents(const KORListValKORUnicodeString& paths, const std::vector<KORDocumentRef>& products,
                                    std::vector<KORDocumentRef>* added) {
  if (added) added->clear();
  HRESULT all = S_OK;
  for (const KORDocumentRef& product : products) {
    if (!product || !product->GetRootProduct() || product->GetType() != "KORProduct") {
      all = E_FAIL;
      continue;
    }
    for (const KORUnicodeString& path : paths) {
      KORDocumentRef component;
      KORProductInstanceRef instance;
      if (FAILED(KORDocumentServices::Open(path.ToUTF8(), component)) ||
          FAILED(product->GetRootProduct()->AddProduct(component, instance))) {
        all = E_FAIL;
        continue;
      }
      if (added) added->push_back(component);
    }
  }
  return all;
}

// Reuses a document already in session and opens the file only otherwise. Without an application
// frame the document is still returned, just with no editor.
HRESULT KORVtiOpenEditor(const KORUnicodeString& path, KORDocumentRef& document, const KORUnicodeString& note) {
  if (!note.IsEmpty()) GetTraceVti().Write(4, ("open editor: " + note.ToUTF8()).c_str());
  if (path.IsEmpty()) return E_FAIL;
  KORDocumentRef opened;
  if (FAILED(KORDocumentServices::GetDocumentInSession(path.ToUTF8(), opened)) || !opened) {
    const HRESULT hr = KORDocumentServices::Open(path.ToUTF8(), opened);
    if (FAILED(hr)) return hr;
    if (!opened) return E_FAIL;
  }
  if (KORApplicationFrame* frame = KORApplicationFrame::GetFrame()) {
    KORFrmEditorRef editor;
    if (FAILED(frame->OpenEditor(opened, editor))) return E_FAIL;
  }
  // Set only once everything has succeeded, so the caller's document is unchanged on failure.
  document = std::move(opened);
  return S_OK;
}

// 1 is read-only, 0 writable and -1 a missing or unreadable path. Only the owner's write
// permission counts.
int KORVtiIsReadOnlyFile(const KORUnicodeString& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path.ToUTF8(), ec);
  if (ec || !std::filesystem::exists(status)) return -1;
  return (status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none ? 1 : 0;
}

HRESULT KORVtiSetReadOnlyAttribute(const KORUnicodeString& path, int readOnly) {
  std::error_code ec;
  if (!std::filesystem::exists(path.ToUTF8(), ec)) return E_FAIL;
  constexpr auto write = std::filesystem::perms::owner_write;
  // Adds or removes this one permission; without the add or remove option the call would replace
  // all the others.
  std::filesystem::permissions(path.ToUTF8(), write,
                               readOnly ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add, ec);
  return ec ? E_FAIL : S_OK;
}

HRESULT KORVtiTouch(const KORUnicodeString& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path.ToUTF8(), ec)) return E_FAIL;
  std::filesystem::last_write_time(path.ToUTF8(), std::filesystem::file_time_type::clock::now(), ec);
  return ec ? E_FAIL : S_OK;
}

// 0 means equal, as with a string comparison. Objects 1, 2 with classes 10, 20 match 2, 1 with 20,
// 10, since order and repeats do not matter, but not 1, 2 with 20, 10. Lists of unequal length
// within a couple cannot be paired and count as different.
int KORVtiCompareTwoCouplesOfListModuloQuantity(const KORRawCollint& objectIds1, const KORRawCollint& classIds1,
                                                const KORRawCollint& objectIds2, const KORRawCollint& classIds2) {
  if (objectIds1.Size() != classIds1.Size() || objectIds2.Size() != classIds2.Size()) return 1;
  auto pairs = [](const KORRawCollint& objects, const KORRawCollint& classes) {
    std::set<std::pair<int, int>> set;
    for (int i = 1; i <= objects.Size(); ++i) set.emplace(objects[i], classes[i]);
    return set;
  };
  return pairs(objectIds1, classIds1) == pairs(objectIds2, classIds2) ? 0 : 1;
}

namespace {
std::string HostVersionText(int version, int release) {
  std::string text = "V";
  text.append(std::to_string(version)).append("R").append(std::to_string(release));
  return text;
}
// The number between <tag> and </tag>; false when absent or not a whole number.
bool StampNumber(const std::string& stamp, const std::string& tag, int& number) {
  const std::string open = "<" + tag + ">", close = "</" + tag + ">";
  const auto begin = stamp.find(open);
  if (begin == std::string::npos) return false;
  const auto from = begin + open.size();
  const auto end = stamp.find(close, from);
  // An empty number has to be refused here, as all_of accepts an empty text and stoi would then
  // throw.
  if (end == std::string::npos || end == from) return false;
  const std::string digits = stamp.substr(from, end - from);
  if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) return false;
  // Six digits at most keep stoi within the range of an int.
  if (digits.size() > 6) return false;
  number = std::stoi(digits);
  return true;
}
}  // namespace

// Turns the stamp of the last save into a version text:
// "<Version>5</Version><Release>28</Release>" gives "V5R28". A document never saved and without a
// stamp gets the running host's version, while a stamp lacking either number fails with an empty
// text.
HRESULT KORVtjGetMinimalVersionToRead(const KORDocument* document, KORUnicodeString& version) {
  version = KORUnicodeString();
  if (!document) return E_FAIL;
  std::string stamp;
  if (FAILED(document->GetProperty("KORSummaryInformation", "LastSaveVersion", stamp))) {
    if (document->IsSaved()) return E_FAIL;  // a saved document always carries its stamp
    version = KORUnicodeString::FromUTF8(HostVersionText(KORHostVersion, KORHostRelease));
    return S_OK;
  }
  int major = 0, release = 0;
  if (!StampNumber(stamp, "Version", major) || !StampNumber(stamp, "Release", release)) return E_FAIL;
  version = KORUnicodeString::FromUTF8(HostVersionText(major, release));
  return S_OK;
}

HRESULT KORVtiGetKORVAEnvironment(KORUnicodeString& environment) {
  environment = KORUnicodeString::FromUTF8("KORVA " + HostVersionText(KORHostVersion, KORHostRelease));
  return S_OK;
}

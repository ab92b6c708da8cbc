// Finding items of documents and files, and reaching the session's current engine.
#include "KORVtiItemServices.h"

#include "KORVtiDocServices.h"
#include "KOREDBItemIntAdapter.h"
#include "KORVtiItemManager.h"

#include <KORDrawing.h>
#include <KORFrame.h>
#include <KORIntegrationEngineManager.h>
#include <KORPath.h>
#include <KORProduct.h>
#include <KORSession.h>
#include <KORTreeView.h>

#include <algorithm>
#include <filesystem>

// Finds the items that stand for documents, files, components and sheets, and passes requests on
// to the session's current engine. Most lookups walk the session's documents and ask the object of
// each for its item interface; KORVtiDBItemFromFullPath can also fall back on KORVtiItemManager
// for a file on disk. The functions that fill a list empty it first. The KORVtiEngine calls go
// through WithEngine, which fails when there is no current engine. The methods of
// KORVtiEngineAdapterInt largely delegate to the free functions, with tree selection added in
// GetCurrentItems.
KORImplementClass(KORVtiEngineAdapterInt, KORImplementation, KORBaseUnknown, KORNullLateType, "KORVtiServices")

HRESULT KORVtiDBItemFromFullPath(const KORUnicodeString& path, KORIDBItemInt_var& item) {
  item = nullptr;
  const std::string file = path.ToUTF8();
  if (file.empty()) return E_FAIL;
  // The session comes first, so an open document is represented by its own item and not by a file
  // descriptor. Without a session the file on disk can still give an item.
  if (KORSession* session = KORSession::GetPtrSession()) {
    if (KORDocumentRef document = session->FindDocumentByPath(file)) item = KORIDBItemInt_var(document->GetObject());
  }
  std::error_code ec;
  // The error code overload keeps a failed disk query from throwing; it then counts as a missing
  // file. A document found in session without an item interface reaches this step too.
  if (!item && std::filesystem::exists(file, ec)) item = KORVtiItemManager::MakeFileDescriptor(file);
  return item ? S_OK : E_FAIL;
}

namespace {

// Compares through KORIsSameFileName rather than comparing the two paths as text.
bool HasFileName(const KORDocumentRef& document, const KORUnicodeString& path) {
  return KORIsSameFileName(KORUnicodeString::FromUTF8(document->GetPhysicalPath()), path);
}

}  // namespace

// The UUID alone does not decide: the file name has to match as well, and the first document that
// passes both is taken. If that one has no item the result is null, without looking further.
KORIDBItemInt_var KORVtiGetDBItemFromNameAndUUID(const KORUnicodeString& path, const KORUnicodeString& uuid) {
  KORSession* session = KORSession::GetPtrSession();
  if (!session) return nullptr;
  const std::string wanted = uuid.ToUTF8();
  for (const KORDocumentRef& document : session->GetDocuments())
    if (document->GetUUID() == wanted && HasFileName(document, path)) return KORIDBItemInt_var(document->GetObject());
  return nullptr;
}

// Takes a picture of the session once, for callers with many lookups to make: each Find then
// compares file names only within one UUID instead of over all documents. Documents opened later
// are not in it, and the references held here last as long as this object. Several documents may
// share a UUID, hence a list for each.
KORVtiSessionDocumentsByUUID::KORVtiSessionDocumentsByUUID() {
  if (KORSession* session = KORSession::GetPtrSession())
    for (const KORDocumentRef& document : session->GetDocuments()) _byUUID[document->GetUUID()].push_back(document);
}

// Gives the same answer as KORVtiGetDBItemFromNameAndUUID would have given when the index was
// built, since each list keeps the session order.
KORIDBItemInt_var KORVtiSessionDocumentsByUUID::Find(const KORUnicodeString& path, const KORUnicodeString& uuid) const {
  const auto found = _byUUID.find(uuid.ToUTF8());
  if (found == _byUUID.end()) return nullptr;
  for (const KORDocumentRef& document : found->second)
    if (HasFileName(document, path)) return KORIDBItemInt_var(document->GetObject());
  return nullptr;
}

// The document's own item comes first in the list, and without it the call fails with the list
// empty. Components and sheets are added only when their expose mode is on.
HRESULT KORVtiGetAllDBItemOfDocument(const KORDocumentRef& document, KORListValKORBaseUnknown_var& items) {
  items.RemoveAll();
  if (!document) return E_FAIL;
  KORIDBItemInt_var item(document->GetObject());
  if (!item) return E_FAIL;
  items.Append(KORBaseUnknown_var(item.get()));
  // The parts of the document that are items of their own: its components at any depth, its sheets.
  auto add = [&](KORBaseUnknown* object) {
    // Parts without the item interface are left out silently, and the call still succeeds.
    if (KORIDBItemInt_var part(object); part) items.Append(KORBaseUnknown_var(part.get()));
  };
  if (KOREDBItemIntAdapter::GetExposeModeComponent() && document->GetRootProduct()) {
    // A copy, because the loop below grows it while walking.
    std::vector<KORProductRef> wave = document->GetRootProduct()->GetComponents();
    // Walks by index since the insertion can move the vector's storage and would invalidate
    // iterators. The size is read again at each turn, so added components are visited too.
    for (std::size_t i = 0; i < wave.size(); ++i) {
      add(wave[i]->GetObject());
      const auto& below = wave[i]->GetComponents();
      // Children go right after their parent, which gives a depth-first order: with A and B at the
      // top and A1, A2 under A, the wave becomes A, A1, A2, B. A component placed twice is listed
      // twice.
      wave.insert(wave.begin() + static_cast<std::ptrdiff_t>(i) + 1, below.begin(), below.end());
    }
  }
  if (KOREDBItemIntAdapter::GetExposeModeSheet() && document->GetDrawing())
    for (const KORDrawingSheetRef& sheet : document->GetDrawing()->GetSheets()) add(sheet->GetObject());
  return S_OK;
}

// Puts the item itself ahead of what GetItems reports below it. When GetItems fails its code is
// returned, but the list still holds at least the item.
HRESULT KORVtiGetDBItemsOfSubtree(const KORIDBItemInt_var& item, KORListValKORBaseUnknown_var& items) {
  items.RemoveAll();
  if (!item) return E_FAIL;
  KORListValKORBaseUnknown_var below;
  const HRESULT hr = item->GetItems(1, below);
  items.Append(KORBaseUnknown_var(item.get()));
  items.AppendList(below);
  return hr;
}

// Goes from the current editor to its document and then to that document's item; a gap at one of
// these steps gives a null item and E_FAIL.
HRESULT KORVtiGetCurrentDocAsItem(KORIDBItemInt_var& item) {
  item = nullptr;
  KORFrmEditorRef editor = KORFrmEditor::GetCurrentEditor();
  KORDocumentRef document = editor ? editor->GetDocument() : nullptr;
  if (document) item = KORIDBItemInt_var(document->GetObject());
  return item ? S_OK : E_FAIL;
}

// An empty session is a success with an empty list; only the lack of a session fails.
HRESULT KORVtiGetCurrentDocsAsItems(KORListValKORBaseUnknown_var& items) {
  items.RemoveAll();
  KORSession* session = KORSession::GetPtrSession();
  if (!session) return E_FAIL;
  for (const KORDocumentRef& document : session->GetDocuments()) {
    // A negative answer marks a document the integration does not handle; zero and above are kept.
    if (KORVtiIsDocValidForVantorel(document) < 0) continue;
    if (KORIDBItemInt_var item(document->GetObject()); item) items.Append(KORBaseUnknown_var(item.get()));
  }
  return S_OK;
}

// Success means that the engine is usable: a manager without a current engine, or a current object
// that lacks the engine interface, both end in E_FAIL with a null engine.
HRESULT KORVtiGetCurrentEngine(KORIVtiEngineInt_var& engine) {
  engine = nullptr;
  KORIVtiEngineManager_var manager = KORIntegrationEngineManager::OfCurrentSession();
  KORBaseUnknown_var current;
  if (!manager || FAILED(manager->GetCurrentEngine(current))) return E_FAIL;
  engine = KORIVtiEngineInt_var(current.get());
  return engine ? S_OK : E_FAIL;
}

namespace {
// Holds the engine in a local reference during the call, so it stays alive even if the current
// engine changes meanwhile. A missing engine gives E_FAIL; otherwise the engine's own code is
// returned unchanged, so callers cannot tell a missing engine from an engine that answers E_FAIL.
template <class Call>
HRESULT WithEngine(Call call) {
  KORIVtiEngineInt_var engine;
  if (FAILED(KORVtiGetCurrentEngine(engine))) return E_FAIL;
  return call(*engine);
}
}  // namespace

HRESULT KORVtiEngineConnect(const KORUnicodeString& user, const KORUnicodeString& password) {
  return WithEngine([&](KORIVtiEngineInt& e) { return e.Connect(user, password); });
}
HRESULT KORVtiEngineDisconnect() {
  return WithEngine([](KORIVtiEngineInt& e) { return e.Disconnect(); });
}
HRESULT KORVtiEngineSave(const KORIDBItemInt_var& item, KORIProgressTaskUI* progress) {
  return WithEngine([&](KORIVtiEngineInt& e) { return e.Save(item, progress); });
}
HRESULT KORVtiEngineCheckIn(const KORIDBItemInt_var& item, KORIProgressTaskUI* progress) {
  return WithEngine([&](KORIVtiEngineInt& e) { return e.LifeCycleCheckIn(item, progress); });
}
HRESULT KORVtiEngineRelease(const KORIDBItemInt_var& item, KORIProgressTaskUI* progress) {
  return WithEngine([&](KORIVtiEngineInt& e) { return e.LifeCycleRelease(item, progress); });
}
HRESULT KORVtiEngineCheckOut(const KORIDBItemInt_var& item) {
  return WithEngine([&](KORIVtiEngineInt& e) { return e.LifeCycleCheckOut(item); });
}
HRESULT KORVtiEngineNewRelease(const KORIDBItemInt_var& item) {
  return WithEngine([&](KORIVtiEngineInt& e) { return e.LifeCycleNewRelease(item); });
}
HRESULT KORVtiEngineUndoCheckOut(const KORIDBItemInt_var& item) {
  return WithEngine([&](KORIVtiEngineInt& e) { return e.LifeCycleUndoCheckOut(item); });
}

HRESULT KORVtiEngineReplaceSelRev(const KORIDBItemInt_var& item, const KORUnicodeString& revision) {
  return WithEngine([&](KORIVtiEngineInt& e) { return e.ReplaceSelectedRevision(item, revision); });
}

HRESULT KORVtiEngineRefreshInfo() {
  return WithEngine([](KORIVtiEngineInt& e) { return e.RefreshInfo(); });
}

HRESULT KORVtiEngineAdapterInt::GetVtiDBItemIntFromKORUnicodeString(const KORUnicodeString& path,
                                                                     KORIDBItemInt_var& item) {
  return KORVtiDBItemFromFullPath(path, item);
}

// A null object is turned into a null item here instead of being queried.
HRESULT KORVtiEngineAdapterInt::GetVtiDBItemIntFromKORBaseUnknown(KORBaseUnknown* object, KORIDBItemInt_var& item) {
  item = object ? KORIDBItemInt_var(object) : KORIDBItemInt_var();
  return item ? S_OK : E_FAIL;
}

HRESULT KORVtiEngineAdapterInt::GetCurrentItem(KORIDBItemInt_var& item) { return KORVtiGetCurrentDocAsItem(item); }

// Several selected nodes may stand for one document, as when a part is used twice in an assembly,
// so documents and not nodes are compared.
HRESULT KORVtiEngineAdapterInt::GetCurrentItems(KORListValKORBaseUnknown_var& items) {
  items.RemoveAll();
  // The nodes selected in the trees, each document they stand for once; without a selection, the current
  // document.
  std::vector<KORDocumentRef> taken;
  for (const KORBaseUnknown_var& node : KORTreeView::Selection()) {
    const KORDocumentRef document = KORTreeView::DocumentOfNode(node.get());
    if (!document || std::find(taken.begin(), taken.end(), document) != taken.end()) continue;
    // Noted before the item is asked for, so a document without an item still counts as selected.
    taken.push_back(document);
    if (KORIDBItemInt_var item(document->GetObject()); item) items.Append(KORBaseUnknown_var(item.get()));
  }
  // A selection that leads to documents but to no item fails here. It does not fall back on the
  // current document, which would make the command act on something the user did not select.
  if (!taken.empty()) return items.Size() > 0 ? S_OK : E_FAIL;
  KORIDBItemInt_var item;
  const HRESULT hr = KORVtiGetCurrentDocAsItem(item);
  if (item) items.Append(KORBaseUnknown_var(item.get()));
  return hr;
}

HRESULT KORVtiEngineAdapterInt::GetCurrentDocAsItem(KORIDBItemInt_var& item) { return KORVtiGetCurrentDocAsItem(item); }

HRESULT KORVtiEngineAdapterInt::GetCurrentDocsAsItems(KORListValKORBaseUnknown_var& items) {
  return KORVtiGetCurrentDocsAsItems(items);
}

// Several link types share one behaviour name, so the mapping cannot be turned round: a result
// link and a downstream link both give RQX_KOR_EXCHANGE_LNK. An unknown type leaves the name empty
// and returns E_FAIL.
HRESULT KORVtiGetLinkBehaviorNameFromType(const KORLinkTypeRef& type, KORUnicodeString& behavior) {
  behavior = KORUnicodeString();
  if (!type) return E_FAIL;
  // Filled at each call, so the type services are not asked while the library is still loading.
  // Rows are tried from the top and the first match is used.
  const struct {
    KORLinkTypeRef type;
    const char* behavior;
  } table[] = {
      {KORLinkTypeServices::GetProduct(), "RQX_KORVA_COMPOSEDOF"},
      {KORLinkTypeServices::GetContextual(), "RQX_KOR_CONTXT_LNK"},
      {KORLinkTypeServices::GetResult(), "RQX_KOR_EXCHANGE_LNK"},
      {KORLinkTypeServices::GetDownstream(), "RQX_KOR_EXCHANGE_LNK"},
      {KORLinkTypeServices::GetReference(), "RQX_KOR_DESIGN_LNK"},
      {KORLinkTypeServices::GetDesign(), "RQX_KOR_DESIGN_LNK"},
      {KORLinkTypeServices::GetDesignTable(), "RQX_KOR_DESIGN_LNK"},
      {KORLinkTypeServices::GetRuleBase(), "RQX_KOR_DESIGN_LNK"},
      {KORLinkTypeServices::GetIsComposedOf(), "RQX_KOR_DESIGN_LNK"},
  };
  for (const auto& row : table) {
    // Types are one object each for the process; a type made elsewhere with the same name counts too.
    if (row.type == type || row.type->GetName() == type->GetName()) {
      behavior = row.behavior;
      return S_OK;
    }
  }
  return E_FAIL;
}

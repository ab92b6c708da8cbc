// Items of documents and files: from a path, from a name and UUID, of a document, of a subtree; the
// current document as an item; the current engine and the engine functions that call it.
#pragma once

#include <KORIDBItemInt.h>
#include <KORIVtiEngineInt.h>
#include <KORLinkType.h>

#include <string>
#include <unordered_map>
#include <vector>

// The item of the document of that path in session, else the file-descriptor item of an existing file;
// E_FAIL (null) when neither.
HRESULT KORVtiDBItemFromFullPath(const KORUnicodeString& path, KORIDBItemInt_var& item);
// The item of the session document whose file name (any folder, case apart) and UUID are those given;
// null when none.
KORIDBItemInt_var KORVtiGetDBItemFromNameAndUUID(const KORUnicodeString& path, const KORUnicodeString& uuid);
// The same look-up for many documents: the session's documents indexed by UUID once, as the session is when
// it is made.
class KORVtiSessionDocumentsByUUID {
 public:
  KORVtiSessionDocumentsByUUID();
  KORIDBItemInt_var Find(const KORUnicodeString& path, const KORUnicodeString& uuid) const;
  // A document that entered the session since.
  void Add(const KORDocumentRef& document) { _byUUID[document->GetUUID()].push_back(document); }

 private:
  std::unordered_map<std::string, std::vector<KORDocumentRef>> _byUUID;  // each in session order
};
// The items that stand for the document: the document's own first, then its components at any depth (in
// tree order) and its sheets, as far as the expose modes make them items of their own.
HRESULT KORVtiGetAllDBItemOfDocument(const KORDocumentRef& document, KORListValKORBaseUnknown_var& items);
// The item, then every item below it once.
HRESULT KORVtiGetDBItemsOfSubtree(const KORIDBItemInt_var& item, KORListValKORBaseUnknown_var& items);
// The document of the frame's current editor, as an item; E_FAIL when there is none.
HRESULT KORVtiGetCurrentDocAsItem(KORIDBItemInt_var& item);
// Every document of the session the PDM can hold, in session order.
HRESULT KORVtiGetCurrentDocsAsItems(KORListValKORBaseUnknown_var& items);

// The current engine of the session's engine manager; E_FAIL (null) when there is none.
HRESULT KORVtiGetCurrentEngine(KORIVtiEngineInt_var& engine);

// The engine operations for callers outside the engine (scripts, commands): each asks the current engine,
// E_FAIL when there is none.
HRESULT KORVtiEngineConnect(const KORUnicodeString& user, const KORUnicodeString& password);
HRESULT KORVtiEngineDisconnect();
HRESULT KORVtiEngineSave(const KORIDBItemInt_var& item, KORIProgressTaskUI* progress);
HRESULT KORVtiEngineCheckIn(const KORIDBItemInt_var& item, KORIProgressTaskUI* progress);
HRESULT KORVtiEngineRelease(const KORIDBItemInt_var& item, KORIProgressTaskUI* progress);
HRESULT KORVtiEngineCheckOut(const KORIDBItemInt_var& item);
HRESULT KORVtiEngineNewRelease(const KORIDBItemInt_var& item);
HRESULT KORVtiEngineUndoCheckOut(const KORIDBItemInt_var& item);
HRESULT KORVtiEngineReplaceSelRev(const KORIDBItemInt_var& item, const KORUnicodeString& revision);
// The current engine's refresh of what the session shows of the PDM (states, masks, titles).
HRESULT KORVtiEngineRefreshInfo();

// The item look-ups an engine gives the integration layer; engines derive from it.
class KORVtiEngineAdapterInt : public KORBaseUnknown {
  KORDeclareClass
 public:
  HRESULT GetVtiDBItemIntFromKORUnicodeString(const KORUnicodeString& path, KORIDBItemInt_var& item);
  HRESULT GetVtiDBItemIntFromKORBaseUnknown(KORBaseUnknown* object, KORIDBItemInt_var& item);
  // The current document's item: nothing finer is selected in this host.
  HRESULT GetCurrentItem(KORIDBItemInt_var& item);
  // The documents the nodes selected in the trees stand for (each once, in the order picked); the current
  // document's item when nothing is selected.
  HRESULT GetCurrentItems(KORListValKORBaseUnknown_var& items);
  HRESULT GetCurrentDocAsItem(KORIDBItemInt_var& item);
  HRESULT GetCurrentDocsAsItems(KORListValKORBaseUnknown_var& items);
};

// The PDM link behaviour a host link type is stored under: product links "RQX_KORVA_COMPOSEDOF",
// contextual links "RQX_KOR_CONTXT_LNK", results and downstream links "RQX_KOR_EXCHANGE_LNK", the other
// design-time links (reference, design, design table, rule base, composition) "RQX_KOR_DESIGN_LNK".
// E_FAIL (empty) for no type or a type of no such kind.
HRESULT KORVtiGetLinkBehaviorNameFromType(const KORLinkTypeRef& type, KORUnicodeString& behavior);

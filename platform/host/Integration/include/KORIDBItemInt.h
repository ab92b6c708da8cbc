// KORIDBItemInt: the integration layer's view of a host object as a PDM item (its file, document, children
// and kind), given to host objects by the services library's item adapter.
#pragma once

#include <KORDocument.h>
#include <KORListVal.h>
#include <KORString.h>
#include <KORTie.h>
#include <KORUnicodeString.h>

class KORIDBChildrenInt;
KORDeclareHandle(KORIDBChildrenInt);

class KORIDBItemInt : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // The document's full path, or its bare file name when it has never been saved.
  virtual HRESULT GetFilePath(KORUnicodeString& path) = 0;
  // The loaded document; null (and S_FALSE) when the item's document is not in session.
  virtual HRESULT GetDocument(KORDocumentRef& document) = 0;
  virtual int IsLoaded() = 0;
  // The item's children; S_FALSE with a null handle when it has none to offer.
  virtual HRESULT GetChildren(KORIDBChildrenInt_var& children) = 0;
  // Non-zero for an item that stands for a document of its own; zero for a component or a sheet.
  virtual int IsWholeDocument() = 0;
  // The document type ("KORPart", "KORProduct", "KORDrawing", ...).
  virtual HRESULT GetFileType(KORUnicodeString& type) = 0;
  // The item type: the document type, or a component or sheet kind such as "KORProduct_ASMPRODUCT".
  virtual HRESULT GetItemType(KORString& type) = 0;
  virtual HRESULT GetIntegrationBehavior(KORUnicodeString& behavior) = 0;
  virtual HRESULT GetComponentName(KORUnicodeString& name) = 0;
  virtual HRESULT GetUUID(KORUnicodeString& uuid) = 0;
  // The items below this one, one level or the whole subtree, each once, as KORIDBItemInt handles.
  virtual HRESULT GetItems(int recursive, KORListValKORBaseUnknown_var& items) = 0;
  // Non-zero when the item's document is open for a design comparison.
  virtual int IsOpenForDesignCompare() = 0;
};
KORDeclareHandle(KORIDBItemInt);

template <class Impl>
class TIEKORIDBItemInt : public KORTieBase<KORIDBItemInt, Impl> {
 public:
  using KORTieBase<KORIDBItemInt, Impl>::KORTieBase;
  HRESULT GetFilePath(KORUnicodeString& path) override { return this->Target()->GetFilePath(path); }
  HRESULT GetDocument(KORDocumentRef& document) override { return this->Target()->GetDocument(document); }
  int IsLoaded() override { return this->Target()->IsLoaded(); }
  HRESULT GetChildren(KORIDBChildrenInt_var& children) override { return this->Target()->GetChildren(children); }
  int IsWholeDocument() override { return this->Target()->IsWholeDocument(); }
  HRESULT GetFileType(KORUnicodeString& type) override { return this->Target()->GetFileType(type); }
  HRESULT GetItemType(KORString& type) override { return this->Target()->GetItemType(type); }
  HRESULT GetIntegrationBehavior(KORUnicodeString& behavior) override {
    return this->Target()->GetIntegrationBehavior(behavior);
  }
  HRESULT GetComponentName(KORUnicodeString& name) override { return this->Target()->GetComponentName(name); }
  HRESULT GetUUID(KORUnicodeString& uuid) override { return this->Target()->GetUUID(uuid); }
  HRESULT GetItems(int recursive, KORListValKORBaseUnknown_var& items) override {
    return this->Target()->GetItems(recursive, items);
  }
  int IsOpenForDesignCompare() override { return this->Target()->IsOpenForDesignCompare(); }
};

// KOREDBItemIntAdapter: the item adapter base that gives host objects the integration layer's item view
// (KORIDBItemInt), with the process-wide expose modes and children load mode; and its kinds: the item of a
// document in session, of a drawing sheet, of a component, the file-descriptor item of a file not loaded, the unreachable
// item of a missing one.
#pragma once

#include <ctime>

#include <KORIDBChildrenInt.h>
#include <KORIDBItemInt.h>

#include <memory>
#include <string>

class KORDrawingSheet;
class KORProduct;

class KOREDBItemIntAdapter : public KORIDBItemInt {
  KORDeclareClass
 public:
  HRESULT GetFilePath(KORUnicodeString& path) override;
  HRESULT GetDocument(KORDocumentRef& document) override;
  int IsLoaded() override;
  HRESULT GetChildren(KORIDBChildrenInt_var& children) override;
  int IsWholeDocument() override { return 1; }
  HRESULT GetFileType(KORUnicodeString& type) override;
  HRESULT GetItemType(KORString& type) override;
  HRESULT GetIntegrationBehavior(KORUnicodeString& behavior) override;
  HRESULT GetComponentName(KORUnicodeString& name) override;
  HRESULT GetUUID(KORUnicodeString& uuid) override;
  HRESULT GetItems(int recursive, KORListValKORBaseUnknown_var& items) override;
  int IsOpenForDesignCompare() override;

  // Whether components and drawing sheets are items of their own (1) or answer for their document (0).
  static int GetExposeModeComponent();
  static void SetExposeModeComponent(int mode);
  static int GetExposeModeSheet();
  static void SetExposeModeSheet(int mode);
  // 1: asking for a child whose document is not in session opens it; 0 (the default): it is described only.
  static int GetChildrenLoadMode();
  static void SetChildrenLoadMode(int mode);
  static void ResetChildrenLoadMode();
  // Whether the save of a drawing links the attributes of the documents it shows (1, the default) or not.
  static int GetSaveAttributeLinks();
  static void SetSaveAttributeLinks(int on);

 protected:
  // The document the item stands for, when in session; null otherwise.
  virtual KORDocumentRef Document() const = 0;
  // The full path of the item's file; for a never-saved document its display name.
  virtual std::string Path() const = 0;
};

// The children load mode set for a scope and restored on every way out.
class KORVtiChildrenLoadModeGuard {
 public:
  explicit KORVtiChildrenLoadModeGuard(int mode) : _before(KOREDBItemIntAdapter::GetChildrenLoadMode()) {
    KOREDBItemIntAdapter::SetChildrenLoadMode(mode);
  }
  ~KORVtiChildrenLoadModeGuard() { KOREDBItemIntAdapter::SetChildrenLoadMode(_before); }
  KORVtiChildrenLoadModeGuard(const KORVtiChildrenLoadModeGuard&) = delete;
  KORVtiChildrenLoadModeGuard& operator=(const KORVtiChildrenLoadModeGuard&) = delete;

 private:
  int _before;
};

// The item of a host document: a data extension of the document object (parts, products, drawings, cgr).
class KOREDBItemIntDocument : public KOREDBItemIntAdapter {
  KORDeclareClass
 public:
  // The mark that the document's attributes changed since they were last mapped to the PDM.
  int IsMappingDirty() const { return _mappingDirty; }
  void SetMappingDirty(int dirty) { _mappingDirty = dirty ? 1 : 0; }

 protected:
  KORDocumentRef Document() const override;
  std::string Path() const override;

 private:
  int _mappingDirty = 0;
};

// The item of a drawing sheet, when sheets are items of their own: a data extension of the host's sheet
// object. It stands for a part of its drawing (whose file is the drawing's) and its children are the
// documents its views show.
class KOREDBItemIntSheet : public KOREDBItemIntAdapter {
  KORDeclareClass
 public:
  HRESULT GetChildren(KORIDBChildrenInt_var& children) override;
  int IsWholeDocument() override { return 0; }
  HRESULT GetItemType(KORString& type) override;
  HRESULT GetComponentName(KORUnicodeString& name) override;

 protected:
  KORDocumentRef Document() const override;
  std::string Path() const override;

 private:
  // The sheet behind the extended object, found among the drawings in session; null once it is gone.
  std::shared_ptr<KORDrawingSheet> Sheet() const;
};

// The item of a component (a product defined inside a product document, late type "ASMPRODUCT"), when
// components are items of their own: a data extension of the component. It stands for a part of its
// document (whose file is the document's); its children are its instances and its own components. With the
// component expose mode at 0 it is no item of its own and answers for its document.
class KOREDBItemIntComponent : public KOREDBItemIntAdapter {
  KORDeclareClass
 public:
  HRESULT GetChildren(KORIDBChildrenInt_var& children) override;
  int IsWholeDocument() override;
  HRESULT GetItemType(KORString& type) override;
  HRESULT GetComponentName(KORUnicodeString& name) override;

 protected:
  KORDocumentRef Document() const override;
  std::string Path() const override;

 private:
  // The component's product structure while it is in its document; null once removed.
  std::shared_ptr<KORProduct> Component() const;
};

// The item of a file that is not in session, by its path; it answers for the document once that is opened.
class KOREDBItemInt_FileDescriptor : public KOREDBItemIntAdapter {
  KORDeclareClass
 public:
  // Known to the host by the type name of file descriptors, which extensions of descriptors name.
  explicit KOREDBItemInt_FileDescriptor(std::string path = {}) : _path(std::move(path)) {
    SetLateType("KORxPDMInternalDescriptor");
  }
  // The host's file-descriptor view (KORIFileDescriptor): when the file was last written.
  HRESULT GetTimeStamp(std::time_t& stamp);

 protected:
  KORDocumentRef Document() const override;
  std::string Path() const override { return _path; }

 private:
  std::string _path;
};

// The item of a document only described (a descriptor of the "Holvane" environment, for a pointed document
// of the PDM not loaded): a data extension of the descriptor, naming the descriptor's file and, once the
// descriptor loaded it, its document.
class KOREDBItemInt_DocDescriptor : public KOREDBItemIntAdapter {
  KORDeclareClass
 protected:
  KORDocumentRef Document() const override;
  std::string Path() const override;
};

// What the items of a file shown without its document share: they name the file and read nothing of it,
// so they have no document and no children.
class KOREDBItemIntPathOnly : public KOREDBItemIntAdapter {
 public:
  HRESULT GetChildren(KORIDBChildrenInt_var& children) override;

 protected:
  explicit KOREDBItemIntPathOnly(std::string path) : _path(std::move(path)) {}
  KORDocumentRef Document() const override { return nullptr; }
  std::string Path() const override { return _path; }

 private:
  std::string _path;
};

// The item of a file that the tree shows through a stand-in (a proxy) rather than through its document.
class KOREDBItemInt_Proxy : public KOREDBItemIntPathOnly {
  KORDeclareClass
 public:
  explicit KOREDBItemInt_Proxy(std::string path = {}) : KOREDBItemIntPathOnly(std::move(path)) {}
};

// The item of a pointed file that cannot be found: it keeps the link visible.
class KOREDBItemInt_Unreachable : public KOREDBItemIntPathOnly {
  KORDeclareClass
 public:
  explicit KOREDBItemInt_Unreachable(std::string path = {}) : KOREDBItemIntPathOnly(std::move(path)) {}
};

// KORHolvaneDocDesc: the base of document descriptors of the Holvane environment: a document known by its
// identifier before (or without) being loaded, with the local path its file has or will have.
#pragma once

#include <KORBaseUnknown.h>
#include <KORDocId.h>
#include <KORDocument.h>
#include <KORTime.h>
#include <KORUnicodeString.h>

class KORHolvaneDocDesc : public KORBaseUnknown {
  KORDeclareClass
 public:
  explicit KORHolvaneDocDesc(KORIDocId id = {}) : _id(std::move(id)) {}

  HRESULT GetDocId(KORIDocId& id) const {
    id = _id;
    return _id.IsEmpty() ? E_FAIL : S_OK;
  }
  const KORIDocId& GetDocId() const { return _id; }
  void SetDocId(KORIDocId id) { _id = std::move(id); }
  HRESULT GetDocType(std::string& type) const {
    type = _id.GetType();
    return type.empty() ? E_FAIL : S_OK;
  }
  HRESULT GetDocEnvironment(std::string& name) const {
    name = _id.GetEnvironment();
    return name.empty() ? E_FAIL : S_OK;
  }
  HRESULT GetDocument(KORDocumentRef& document) const {
    document = GetDocument();
    return document ? S_OK : E_FAIL;
  }
  KORDocumentRef GetDocument() const { return _document.lock(); }
  void SetDocument(const KORDocumentRef& document) { _document = document; }
  // The loaded document's file, else the file the environment knows for the identifier; E_FAIL (empty)
  // when neither is known.
  HRESULT GetPathName(KORUnicodeString& path) const;

  // The document once loaded; E_FAIL before.
  virtual HRESULT LoadDoc(KORDocumentRef& document);
  // The loaded document's file time; E_FAIL before it is loaded. `time` is new and the caller's.
  virtual HRESULT GetTimeStamp(KORTime*& time);
  // The path name; E_FAIL when there is none.
  virtual HRESULT GetFilePath(KORUnicodeString& path);
  // Copies the file at the path name to the target (replacing it); E_FAIL when there is no file to copy or
  // the copy fails, which leaves the target as it was.
  virtual HRESULT CopyToFile(const KORUnicodeString& target);
  virtual int IsVolatile() { return 0; }
  // Forgets the document.
  virtual void remove(int flag);

 private:
  KORIDocId _id;
  std::weak_ptr<KORDocument> _document;
};

// KORHolvaneDocDesc: the base of document descriptors of the Holvane environment: a document known by its
// identifier before (or without) being loaded, with the local path its file has or will have.
#pragma once

#include <KORBaseUnknown.h>
#include <KORDocId.h>
#include <KORDocument.h>
#include <KORUnicodeString.h>

class KORHolvaneDocDesc : public KORBaseUnknown {
  KORDeclareClass
 public:
  explicit KORHolvaneDocDesc(KORIDocId id = {}) : _id(std::move(id)) {}

  const KORIDocId& GetDocId() const { return _id; }
  void SetDocId(KORIDocId id) { _id = std::move(id); }
  KORDocumentRef GetDocument() const { return _document.lock(); }
  void SetDocument(const KORDocumentRef& document) { _document = document; }
  // The loaded document's file, else the file the environment knows for the identifier; E_FAIL (empty)
  // when neither is known.
  HRESULT GetPathName(KORUnicodeString& path) const;

 private:
  KORIDocId _id;
  std::weak_ptr<KORDocument> _document;
};

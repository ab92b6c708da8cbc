// KORAutomationDocument: a host document as scripts see it: names and state, save, save as, close, its
// properties and its product or drawing.
#pragma once

#include "KORBaseObject.h"
#include "KORDocument.h"

class KORAutomationDocument : public KORBaseObject {
  KORDeclareClass
 public:
  // The automation object of a document: one per document while any script or host holds it, so that two
  // reads of the same document compare equal. Null for a null document.
  static KORComPtr<IDispatch> For(const KORDocumentRef& document);
  // The host document behind an automation document (or any object whose implementation is one); null
  // when the object is none.
  static KORDocumentRef DocumentOf(IUnknown* object);

  HRESULT get_Name(BSTR* out) override;
  HRESULT put_Name(BSTR name) override;

  const KORDocumentRef& Document() const { return _document; }
  // The document, refused with an automation error once it has left the session.
  const KORDocumentRef& InSession() const;

 private:
  explicit KORAutomationDocument(KORDocumentRef document);
  ~KORAutomationDocument() override;

  KORDocumentRef _document;
};

// KORAutomationProduct: the root product of a part or product document for scripts: its texts, its
// instances (names, references, positions) and adding or removing components.
#pragma once

#include "KORBaseObject.h"
#include "KORDocument.h"

class KORAutomationProduct : public KORBaseObject {
  KORDeclareClass
 public:
  // The product of the document, with a reference for the caller; fails for documents without one.
  static KORComPtr<IDispatch> For(const KORDocumentRef& document, KORVABase* parent);

  HRESULT get_Name(BSTR* out) override;
  HRESULT put_Name(BSTR name) override;

 private:
  KORAutomationProduct(KORDocumentRef document, KORVABase* parent);
  KORProduct& Product() const;

  KORDocumentRef _document;
};

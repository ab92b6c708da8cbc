// KORAutomationDocuments: the documents collection of the application (`app.Documents`): count, items by
// position or name, open, add, the active document.
#pragma once

#include "KORBaseObject.h"
#include "KORDocument.h"

class KORAutomationDocuments : public KORBaseObject {
  KORDeclareClass
 public:
  // A new collection over the current session.
  static KORVABase_var Make();

  HRESULT put_Name(BSTR name) override;

  // Opens a file as File > Open does (a document already in session is answered as it is) and makes it
  // the active document.
  static HRESULT Open(const std::string& path, KORDocumentRef& out);
  // A new document of a type: the host's name ("KORPart") or the short one ("Part", "Product", "Drawing").
  static HRESULT Add(const std::string& type, KORDocumentRef& out);
  // 1-based position in the session, or the display name, file name or path of a document in session.
  static KORDocumentRef Find(const KORVariant& which);

 private:
  KORAutomationDocuments();
};

// KOREFileDescriptorDBItem: the item of a file that is not loaded behind KORIDBItem: its properties are read
// from its document, in session or opened for the one read and closed again; it writes nothing.
#pragma once

#include "items/KOREZELVtiDBItem.h"

class KOREFileDescriptorDBItem : public KOREZELVtiDBItem {
  KORDeclareClass
 public:
  HRESULT GetProperties(KORListValKORUnicodeString& names, KORListValKORUnicodeString& values, int keepInCache) override;
  // S_OK, writing nothing.
  HRESULT SetProperty(const KORUnicodeString& name, const KORUnicodeString& value) override;
  // S_OK whatever happens.
  HRESULT GeneratePreview(const KORUnicodeString& format) override;

 protected:
  // Finds the document in session, else opens and locks it: 1 when this call opened it, else 0. No document
  // when the identifier is empty or the open fails.
  int OpenDocument(KORDocumentRef& document);
  // Unlocks and unloads a document OpenDocument opened, and ends its open bracket.
  HRESULT CloseDocument(KORDocumentRef& document);
};

KORDeclareTIECreator(KORIDBItem, KOREFileDescriptorDBItem);

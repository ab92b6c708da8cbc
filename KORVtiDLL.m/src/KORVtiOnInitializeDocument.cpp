// Document initialisation after open: subscriptions of the host-event subscriber to the document's events.
#include "KORVtiOnInitializeDocument.h"

#include "CCADDllApp.h"
#include "KORIDBItemInt.h"
#include "KORVtiPerfoManager.h"

void KORVtiOnInitializeDocument(const KORDocumentRef& document) {
  KORVtiPerfoInstance probe("Open - Connect", "KORVtiOnInitializeDocument");
  if (!document) return;
  KORIDBItemInt_var item(document->GetObject());
  if (!item) return;
  KORDocumentRef itemDocument;
  item->GetDocument(itemDocument);
  // A document never saved has no storage name: the PDM cannot know it yet.
  if (!itemDocument || itemDocument->GetStorageName().empty()) return;
  KORVtiCADDllApp->AddDBPropertyCallbacks(itemDocument);
  KORVtiCADDllApp->AddDocumentCallbacks(itemDocument);
}

// Document initialisation after open: the host-event subscriber's watch of the document's events, the PDM
// state providers of its tree and its PDM display name in its window titles.
#include "open/KORVtiOnInitializeDocument.h"

#include "engine/CCADDllApp.h"
#include "KORIDBItemInt.h"
#include "display/KORVtiDisplayNameServices.h"
#include "session/KORVtiFeatureSwitches.h"
#include "KORVtiPerfoManager.h"
#include "display/KORVtiStateProviders.h"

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
  // The title blocks of the document's items are loaded here once the attribute mapping exists.
  if (UseVantorelIcons()) KORVtiSetStateProviders(itemDocument);
  KORVtiUpdateVantorelDisplayName(itemDocument);
  KORVtiCADDllApp->AddDocumentCallbacks(itemDocument);
}

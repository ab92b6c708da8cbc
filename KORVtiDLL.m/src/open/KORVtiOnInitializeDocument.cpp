// Document initialisation after open: the host-event subscriber's watch of the document's events, the PDM
// state providers of its tree and its PDM display name in its window titles.
#include "open/KORVtiOnInitializeDocument.h"
#include "session/KORVtiConnectedState.h"

#include "open/KORVtiOpenHooks.h"
#include "KORIDBItemInt.h"
#include "display/KORVtiDisplayNameServices.h"
#include "session/KORVtiFeatureSwitches.h"
#include "KORVtiItemServices.h"
#include "KORVtiPerfoManager.h"
#include "mapping/KORVtiTitleBlock.h"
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
  KORVtiFollowDBProperty(itemDocument);
  // The mapped PDM attributes of every item of the document, title blocks included; an item the PDM does
  // not hold maps nothing.
  KORListValKORBaseUnknown_var items;
  if (SUCCEEDED(KORVtiGetAllDBItemOfDocument(itemDocument, items)))
    for (int i = 1; i <= items.Size(); ++i)
      if (KORIDBItemInt_var each(items[i].get()); each) (void)VantorelLoadTitleBlock(each);
  if (UseVantorelIcons()) KORVtiSetStateProviders(itemDocument);
  KORVtiUpdateVantorelDisplayName(itemDocument);
  KORVtiFollowDocument(itemDocument);
}

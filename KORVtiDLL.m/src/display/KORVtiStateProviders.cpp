// The four provider objects every document shares, made on first use and kept until the library unloads,
// and their putting on and taking off documents.
#include "display/KORVtiStateProviders.h"

#include "KORDocInterfaces.h"
#include "display/KORVtiIconProvider.h"
#include "display/KORVtiIconProvider4Drafting.h"
#include "display/KORVtiShortHelpProvider4Drafting.h"
#include "display/KORVtiShortHelpProvider4Prd.h"

namespace {

// A provider object of one class: made when first asked for, or only looked at.
template <class Provider>
KORBaseUnknown_var& Slot() {
  // Each Provider class instantiates its own copy of this static, so the four classes get four
  // separate slots, null until Made fills them.
  static KORBaseUnknown_var provider;
  return provider;
}
template <class Provider>
KORBaseUnknown_var Made() {
  KORBaseUnknown_var& provider = Slot<Provider>();
  // Works on the slot by reference, so the new object stays there for later calls; a slot still
  // null afterwards is tried again next time.
  if (!provider) provider.Attach(KORObjectAllocator::New<Provider>());
  return provider;
}

// Dereferences the document unchecked, so callers test for null first.
bool IsDrawing(const KORDocumentRef& document) { return document->GetType() == "KORDrawing"; }

template <class Provider>
void Add(KORIProviders& list, const char* interfaceName) {
  KORBaseUnknown_var provider = Made<Provider>();
  // The result is dropped, so a refused provider does not keep the other one from being added.
  if (provider) (void)list.AddProvider(interfaceName, provider.get());
}
template <class Provider>
void Remove(KORIProviders& list, const char* interfaceName) {
  // Reads the slot without filling it, and passes the same pointer Add used, since a filled slot
  // is never replaced.
  if (const KORBaseUnknown_var& provider = Slot<Provider>()) (void)list.RemoveProvider(interfaceName, provider.get());
}

}  // namespace

void KORVtiSetStateProviders(const KORDocumentRef& document) {
  if (!document) return;
  KORIProviders_var list(document->GetObject());
  if (!list) return;
  if (IsDrawing(document)) {
    // Each class and interface name pair here must match the one in KORVtiRemoveStateProviders.
    Add<KORVtiIconProvider4Drafting>(*list, "KORIDftVantorelProvider");
    Add<KORVtiShortHelpProvider4Drafting>(*list, "KORIDftShortHelpProvider");
  } else {
    Add<KORVtiIconProvider>(*list, "KORIIconProvider");
    Add<KORVtiShortHelpProvider4Prd>(*list, "KORIPrdNodeShortHelpProvider");
  }
}

void KORVtiRemoveStateProviders(const KORDocumentRef& document) {
  if (!document) return;
  const bool drawing = IsDrawing(document);
  // The slots tell what the process made, not what this document received: after drawings alone
  // were set up, a part finds both tree slots null and returns before its providers list is
  // queried.
  const bool made = drawing ? (Slot<KORVtiIconProvider4Drafting>() || Slot<KORVtiShortHelpProvider4Drafting>())
                            : (Slot<KORVtiIconProvider>() || Slot<KORVtiShortHelpProvider4Prd>());
  if (!made) return;
  KORIProviders_var list(document->GetObject());
  if (!list) return;
  if (drawing) {
    Remove<KORVtiIconProvider4Drafting>(*list, "KORIDftVantorelProvider");
    Remove<KORVtiShortHelpProvider4Drafting>(*list, "KORIDftShortHelpProvider");
  } else {
    Remove<KORVtiIconProvider>(*list, "KORIIconProvider");
    Remove<KORVtiShortHelpProvider4Prd>(*list, "KORIPrdNodeShortHelpProvider");
  }
}

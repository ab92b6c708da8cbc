// The documents that go out of session and come back with those the module unloads.
#include "lifecycle/KORVtiPointingAlong.h"

#include <algorithm>

namespace {

bool Holds(const std::vector<KORDocumentRef>& documents, const KORDocumentRef& document) {
  return std::find(documents.begin(), documents.end(), document) != documents.end();
}

}  // namespace

void KORVtiPointingAlong(const std::vector<KORDocumentRef>& unloaded, std::vector<KORDocumentRef>& along,
                         std::vector<KORDocumentRef>& blocking) {
  along.clear();
  blocking.clear();
  // Both the work queue and the visited set: it grows while the loop walks it, so cycles end. With
  // A unloaded, B pointing at A and C at B, pass 0 adds B and pass 1 adds C.
  std::vector<KORDocumentRef> seen = unloaded;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // A copy, since the push_back below may reallocate `seen` and leave a reference dangling.
    const KORDocumentRef current = seen[i];
    if (!current) continue;
    for (const KORDocumentRef& pointing : current->IsPointedBy(1)) {
      if (!pointing || Holds(seen, pointing)) continue;
      seen.push_back(pointing);
      along.push_back(pointing);
      // A blocking document stays in `along` too, and those pointing at it are still searched.
      if (pointing->IsDirty() || pointing->IsLocked() || pointing->GetPhysicalPath().empty()) blocking.push_back(pointing);
    }
  }
}

std::vector<KORDocumentRef> KORVtiWithPointingAlong(const std::vector<KORDocumentRef>& unloaded,
                                                    std::vector<KORDocumentRef>& blocking) {
  std::vector<KORDocumentRef> along;
  KORVtiPointingAlong(unloaded, along, blocking);
  std::vector<KORDocumentRef> all = unloaded;
  // A single blocking document holds back all of `along`.
  if (blocking.empty()) all.insert(all.end(), along.begin(), along.end());
  return all;
}

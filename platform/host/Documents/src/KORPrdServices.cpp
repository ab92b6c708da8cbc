// Product-structure look-ups, guarded against loops through documents pointing back at themselves.
#include "KORPrdServices.h"

#include <unordered_set>

namespace {
// Goes through a product's instances depth first, into the root product of each reference
// document, and then through its components. The path set holds only the products being walked at
// the moment: a product met inside itself is skipped, while one used in two places is walked
// twice. A false from the visitor ends only the instance loop of the product at hand, so the walk
// goes on elsewhere.
void Walk(const KORProduct& product, std::unordered_set<const KORProduct*>& path,
          const std::function<bool(const KORProductInstanceRef&)>& visit) {
  if (!path.insert(&product).second) return;
  for (const auto& instance : product.GetChildren()) {
    if (!visit(instance)) break;
    if (KORDocumentRef reference = instance->GetReferenceDocument())
      if (const KORProduct* sub = reference->GetRootProduct()) Walk(*sub, path, visit);
  }
  for (const auto& component : product.GetComponents()) Walk(*component, path, visit);
  path.erase(&product);
}
}  // namespace

HRESULT KORPrdServices::PrdGetProductByName(const KORProduct& root, const std::string& name,
                                            KORProductInstanceRef& out) {
  out.reset();
  std::unordered_set<const KORProduct*> path;
  Walk(root, path, [&](const KORProductInstanceRef& instance) {
    // Visits can follow a match, so the test of `out` keeps the first one.
    if (!out && instance->GetInstanceName() == name) out = instance;
    return !out;
  });
  return out ? S_OK : E_FAIL;
}

void KORPrdServices::GetAllInstances(const KORProduct& root, std::vector<KORProductInstanceRef>& out) {
  out.clear();
  std::unordered_set<const KORProduct*> path;
  Walk(root, path, [&](const KORProductInstanceRef& instance) {
    out.push_back(instance);
    return true;
  });
}

// Returns 1 for a name that is not allowed.
int KORPrdServices::CheckForbiddenSymbolsAndInitialSpaces(const std::string& name) {
  return KORPrdHasForbiddenSymbolsOrInitialSpaces(name) ? 1 : 0;
}

// Look-ups across a product structure: an instance by name at any depth, every instance depth first.
#pragma once

#include "KORDocument.h"
#include "KORProduct.h"

#include <WinHResult.h>

#include <string>
#include <vector>

class KORPrdServices {
 public:
  // The first instance of that name, searching the product and then its loaded sub-products depth first;
  // E_FAIL (and null) when there is none.
  static HRESULT PrdGetProductByName(const KORProduct& root, const std::string& name, KORProductInstanceRef& out);
  // Every instance below the product, depth first (an instance, then the instances of its reference).
  // A sub-product met twice is walked each time, as each instance is a place in the structure; a product
  // that leads back to one being walked is not entered again.
  static void GetAllInstances(const KORProduct& root, std::vector<KORProductInstanceRef>& out);
  // 1 when the name has a forbidden symbol or starts with a blank (or is empty), else 0.
  static int CheckForbiddenSymbolsAndInitialSpaces(const std::string& name);
};

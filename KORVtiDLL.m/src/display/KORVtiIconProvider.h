// KORVtiIconProvider: the overlay mask of part and product tree nodes, the PDM state of the node's item.
#pragma once

#include "KORBaseUnknown.h"
#include "KORTreeProviderInterfaces.h"

class KORVtiIconProvider : public KORBaseUnknown {
  KORDeclareClass
 public:
  // Always S_OK: a node without a PDM state gets nothing, the host's list and sizes stay as they were.
  HRESULT GetMask(KORBaseUnknown* node, KORListValKORUnicodeString* masks, std::vector<KORMaskSize>& sizes);
  // The mask changes only with the state, after which the integration asks the node to be drawn again.
  int IsMaskKeptUntilRedraw(KORBaseUnknown*) { return 1; }
};

KORDeclareTIECreator(KORIIconProvider, KORVtiIconProvider);

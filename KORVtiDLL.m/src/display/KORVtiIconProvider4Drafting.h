// KORVtiIconProvider4Drafting: the overlay mask of drawing and sheet nodes, the PDM state of their item.
#pragma once

#include "KORBaseUnknown.h"
#include "KORTreeProviderInterfaces.h"

class KORVtiIconProvider4Drafting : public KORBaseUnknown {
  KORDeclareClass
 public:
  // Always S_OK; other nodes, and nodes without a PDM state, get nothing.
  HRESULT GetIconMask(KORBaseUnknown* node, KORListValKORUnicodeString* masks, std::optional<KORMaskSize>& size);
};

KORDeclareTIECreator(KORIDftVantorelProvider, KORVtiIconProvider4Drafting);

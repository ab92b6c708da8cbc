// KORVtiShortHelpProvider4Prd: the PDM state tooltip added to the short help of part and product nodes.
#pragma once

#include "KORBaseUnknown.h"
#include "KORTreeProviderInterfaces.h"

class KORVtiShortHelpProvider4Prd : public KORBaseUnknown {
  KORDeclareClass
 public:
  // The host's text followed by " - " and the tooltip; unchanged when the node has no tooltip.
  void GetShortHelp(const KORBaseUnknown_var& node, KORUnicodeString& shortHelp);
};

KORDeclareTIECreator(KORIPrdNodeShortHelpProvider, KORVtiShortHelpProvider4Prd);

// KORVtiShortHelpProvider4Drafting: the PDM state tooltip added to the short help of drawing and sheet nodes.
#pragma once

#include "KORBaseUnknown.h"
#include "KORTreeProviderInterfaces.h"

class KORVtiShortHelpProvider4Drafting : public KORBaseUnknown {
  KORDeclareClass
 public:
  // The host's text followed by " - " and the tooltip; unchanged when the node has no tooltip.
  void GetShortHelp(const KORBaseUnknown_var& node, KORUnicodeString& shortHelp);
};

KORDeclareTIECreator(KORIDftShortHelpProvider, KORVtiShortHelpProvider4Drafting);

// What the short-help providers share: the host's text and the node's PDM tooltip after " - ".
void KORVtiAppendStateToolTip(const KORBaseUnknown_var& node, KORUnicodeString& shortHelp);

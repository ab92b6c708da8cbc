// The short help of part and product nodes.
#include "display/KORVtiShortHelpProvider4Prd.h"

#include "KORVtiFramework.h"
#include "display/KORVtiShortHelpProvider4Drafting.h"

KORVtiImplementClass(KORVtiShortHelpProvider4Prd, KORImplementation, KORBaseUnknown, KORNullLateType)
KORImplementTIE(KORIPrdNodeShortHelpProvider, KORVtiShortHelpProvider4Prd)

void KORVtiShortHelpProvider4Prd::GetShortHelp(const KORBaseUnknown_var& node, KORUnicodeString& shortHelp) {
  // The work-in-progress text of large assemblies would go in front; its services live in a library above
  // this one and are not asked here.
  KORVtiAppendStateToolTip(node, shortHelp);
}

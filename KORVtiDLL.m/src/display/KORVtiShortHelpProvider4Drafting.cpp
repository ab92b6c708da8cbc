// The short help of drawing and sheet nodes, and the PDM tooltip step both short-help providers take.
#include "display/KORVtiShortHelpProvider4Drafting.h"

#include "KORVtiFramework.h"
#include "display/KORVtiMasks.h"

KORVtiImplementClass(KORVtiShortHelpProvider4Drafting, KORImplementation, KORBaseUnknown, KORNullLateType)
KORImplementTIE(KORIDftShortHelpProvider, KORVtiShortHelpProvider4Drafting)

void KORVtiAppendStateToolTip(const KORBaseUnknown_var& node, KORUnicodeString& shortHelp) {
  if (!node) return;
  KORBaseUnknown_var base(node.get());
  if (!base) return;
  const KORUnicodeString toolTip = KORVtiGetCorrespondingToolTip(base);
  if (toolTip.IsEmpty()) return;
  shortHelp = KORUnicodeString(shortHelp.Std() + u" - " + toolTip.Std());
}

void KORVtiShortHelpProvider4Drafting::GetShortHelp(const KORBaseUnknown_var& node, KORUnicodeString& shortHelp) {
  KORVtiAppendStateToolTip(node, shortHelp);
}

// KORVtiOptions: integration options read from the environment on first use and held for the process.
#include "session/KORVtiOptions.h"

#include "session/KORVtiHeldAnswer.h"

using KORVtiHeld::IsSet;
using KORVtiHeld::Once;
using KORVtiHeld::Upper;

namespace {
KORVtiHeld::Cell linkDirty, showNoneActions;
}  // namespace

KORVtiOptions::DBLinkDirtyEnum KORVtiOptions::GetDBLD() {
  return static_cast<DBLinkDirtyEnum>(Once(linkDirty, [] {
    if (!IsSet("KORVA_HOLVANE_DBLINKDIRTY")) return int(AllLinks);
    const KORUnicodeString value = Upper("KORVA_HOLVANE_DBLINKDIRTY");
    if (value.Std() == u"NONE") return int(NoLink);
    if (value.Std() == u"EXCEPTCONTEXTUAL" || value.Std() == u"EXCEPTCONTEXTUALLINK") return int(AllButContextualLinks);
    return int(AllLinks);
  }));
}

int KORVtiOptions::ShowNoneActions() {
  return Once(showNoneActions, [] {
    const KORUnicodeString value = Upper("KORVA_HOLVANE_GR_SHOW_ALL_ACTIONS");
    return value.Std() == u"1" || value.Std() == u"TRUE" || value.Std() == u"YES" ? 1 : 0;
  });
}

void KORVtiOptions::Reset() {
  linkDirty.reset();
  showNoneActions.reset();
}

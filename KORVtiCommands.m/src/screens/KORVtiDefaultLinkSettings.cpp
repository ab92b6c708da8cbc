// KORVtiDefaultLinkSettings: opens the PDM's default link settings and hands the project and parent chosen there to the PDM.
#include "screens/KORVtiDefaultLinkSettings.h"

#include "KORVtiFramework.h"
#include "KORVtiPdmActions.h"
#include "screens/KORVtiScreenCommand.h"

KORVtiImplementClass(KORVtiDefaultLinkSettings, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiDefaultLinkSettings)

KORVtiDefaultLinkSettings::KORVtiDefaultLinkSettings() : KORCommand(nullptr, "KORVtiDefaultLinkSettings", KORCommand::Undefined) {}

int KORVtiDefaultLinkSettings::Activate() {
  KORVtiRunScreenCommand("Default Link Settings", [] {
    VantorelDefaultLinkSettings();
  });
  RequestDelayedDestruction();
  return 0;
}

// KORVtiDefaultLinkSettings: the command that opens the PDM's default link settings and hands the project and parent chosen there to the PDM.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiDefaultLinkSettings : public KORCommand {
  KORDeclareClass
 public:
  KORVtiDefaultLinkSettings();
  int Activate() override;
};

KORDeclareFactory(KORVtiDefaultLinkSettings);

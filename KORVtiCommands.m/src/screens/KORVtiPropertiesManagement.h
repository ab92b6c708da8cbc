// KORVtiPropertiesManagement: the command that opens the PDM's screen of the integration's property group types.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiPropertiesManagement : public KORCommand {
  KORDeclareClass
 public:
  KORVtiPropertiesManagement();
  int Activate() override;
};

KORDeclareFactory(KORVtiPropertiesManagement);

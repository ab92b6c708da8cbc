// KORVtiClassManagement: the command that opens the PDM's class management of the integration's classes.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiClassManagement : public KORCommand {
  KORDeclareClass
 public:
  KORVtiClassManagement();
  int Activate() override;
};

KORDeclareFactory(KORVtiClassManagement);

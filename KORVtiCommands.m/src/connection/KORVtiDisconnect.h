// KORVtiDisconnect: the command that disconnects the host session from the PDM through the current engine.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiDisconnect : public KORCommand {
  KORDeclareClass
 public:
  KORVtiDisconnect();
  int Activate() override;
};

KORDeclareFactory(KORVtiDisconnect);

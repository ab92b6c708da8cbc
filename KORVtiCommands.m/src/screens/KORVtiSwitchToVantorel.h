// KORVtiSwitchToVantorel: the command that brings up the PDM's main window on the session.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiSwitchToVantorel : public KORCommand {
  KORDeclareClass
 public:
  KORVtiSwitchToVantorel();
  int Activate() override;
};

KORDeclareFactory(KORVtiSwitchToVantorel);

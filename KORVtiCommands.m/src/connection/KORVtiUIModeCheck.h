// KORVtiUIModeCheck: the command that turns the engine's user-interface mode on (PDM dialogs and
// questions shown) while connected.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiUIModeCheck : public KORCommand {
  KORDeclareClass
 public:
  KORVtiUIModeCheck();
  int Activate() override;
};

KORDeclareFactory(KORVtiUIModeCheck);

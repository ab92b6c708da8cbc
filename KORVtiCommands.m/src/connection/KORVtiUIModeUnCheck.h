// KORVtiUIModeUnCheck: the command that turns the engine's user-interface mode off (default answers hold)
// while connected.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiUIModeUnCheck : public KORCommand {
  KORDeclareClass
 public:
  KORVtiUIModeUnCheck();
  int Activate() override;
};

KORDeclareFactory(KORVtiUIModeUnCheck);

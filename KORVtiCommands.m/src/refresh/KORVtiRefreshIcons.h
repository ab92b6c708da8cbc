// KORVtiRefreshIcons: the command that draws the PDM state of the session's documents again through the current engine.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiRefreshIcons : public KORCommand {
  KORDeclareClass
 public:
  KORVtiRefreshIcons();
  int Activate() override;
};

KORDeclareFactory(KORVtiRefreshIcons);

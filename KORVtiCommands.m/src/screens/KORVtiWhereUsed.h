// KORVtiWhereUsed: the command that shows in the PDM's where-used view what uses the current item, else the current document.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiWhereUsed : public KORCommand {
  KORDeclareClass
 public:
  KORVtiWhereUsed();
  int Activate() override;
};

KORDeclareFactory(KORVtiWhereUsed);

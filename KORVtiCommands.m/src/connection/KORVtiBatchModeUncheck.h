// KORVtiBatchModeUncheck: the uncheck command of the header "KORVtiBatchModeGlobal", which ends batch-mode
// save and puts the header back when the PDM keeps it on.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiBatchModeUncheck : public KORCommand {
  KORDeclareClass
 public:
  KORVtiBatchModeUncheck();
  int Activate() override;
};

KORDeclareFactory(KORVtiBatchModeUncheck);

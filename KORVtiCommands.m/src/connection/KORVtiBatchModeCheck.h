// KORVtiBatchModeCheck: the check command of the header "KORVtiBatchModeGlobal", which asks the PDM
// connection for batch-mode save and puts the header back when the PDM keeps it off.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiBatchModeCheck : public KORCommand {
  KORDeclareClass
 public:
  KORVtiBatchModeCheck();
  int Activate() override;
};

KORDeclareFactory(KORVtiBatchModeCheck);

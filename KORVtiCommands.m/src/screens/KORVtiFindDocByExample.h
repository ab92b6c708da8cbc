// KORVtiFindDocByExample: the command that opens the PDM's query by example.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiFindDocByExample : public KORCommand {
  KORDeclareClass
 public:
  KORVtiFindDocByExample();
  int Activate() override;
};

KORDeclareFactory(KORVtiFindDocByExample);

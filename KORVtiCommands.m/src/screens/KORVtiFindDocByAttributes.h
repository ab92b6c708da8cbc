// KORVtiFindDocByAttributes: the command that opens the PDM's query by attribute.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiFindDocByAttributes : public KORCommand {
  KORDeclareClass
 public:
  KORVtiFindDocByAttributes();
  int Activate() override;
};

KORDeclareFactory(KORVtiFindDocByAttributes);

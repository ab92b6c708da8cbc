// KORVtiLoadProperties: the command that loads the current document's title blocks from the PDM into its document.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiLoadProperties : public KORCommand {
  KORDeclareClass
 public:
  KORVtiLoadProperties();
  int Activate() override;
};

KORDeclareFactory(KORVtiLoadProperties);

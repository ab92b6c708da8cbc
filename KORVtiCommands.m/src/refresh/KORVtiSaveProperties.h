// KORVtiSaveProperties: the command that saves the current document's title blocks into the PDM.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiSaveProperties : public KORCommand {
  KORDeclareClass
 public:
  KORVtiSaveProperties();
  int Activate() override;
};

KORDeclareFactory(KORVtiSaveProperties);

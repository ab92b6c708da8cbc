// KORVtiFindDocByQuery: the command that opens the PDM's query editor.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiFindDocByQuery : public KORCommand {
  KORDeclareClass
 public:
  KORVtiFindDocByQuery();
  int Activate() override;
};

KORDeclareFactory(KORVtiFindDocByQuery);

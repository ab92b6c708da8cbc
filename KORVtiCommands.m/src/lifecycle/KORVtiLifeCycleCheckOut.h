// KORVtiLifeCycleCheckOut: the command that checks out the current item (or each of several) through the current engine.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiLifeCycleCheckOut : public KORCommand {
  KORDeclareClass
 public:
  KORVtiLifeCycleCheckOut();
  int Activate() override;
};

KORDeclareFactory(KORVtiLifeCycleCheckOut);

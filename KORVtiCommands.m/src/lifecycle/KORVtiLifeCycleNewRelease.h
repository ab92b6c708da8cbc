// KORVtiLifeCycleNewRelease: the command that gives a new release to the current item (or each of several) through the current engine.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiLifeCycleNewRelease : public KORCommand {
  KORDeclareClass
 public:
  KORVtiLifeCycleNewRelease();
  int Activate() override;
};

KORDeclareFactory(KORVtiLifeCycleNewRelease);

// KORVtiLifeCycleUndoCheckOut: the command that undoes the check out of the first current document through the current engine.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiLifeCycleUndoCheckOut : public KORCommand {
  KORDeclareClass
 public:
  KORVtiLifeCycleUndoCheckOut();
  int Activate() override;
};

KORDeclareFactory(KORVtiLifeCycleUndoCheckOut);

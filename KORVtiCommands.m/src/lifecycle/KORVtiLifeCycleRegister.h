// KORVtiLifeCycleRegister: the command that checks in the current document (or the current item) through the current
// engine, run as the task of a progress task.
#pragma once

#include "base/KORVtiStateCommand.h"

#include <KORTie.h>

class KORVtiLifeCycleRegister : public KORVtiStateCommand {
  KORDeclareClass
 public:
  KORVtiLifeCycleRegister();
  void BuildGraph() override;
  int Activate() override;
  int Cancel() override;
  HRESULT RunTask(KORIProgressTaskUI* progress) override;
};

KORDeclareFactory(KORVtiLifeCycleRegister);

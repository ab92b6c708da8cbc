// KORVtiLifeCycleApprove: the command that releases the current document (or the current item) through the current
// engine, run as the task of a progress task.
#pragma once

#include "base/KORVtiStateCommand.h"

#include <KORTie.h>

class KORVtiLifeCycleApprove : public KORVtiStateCommand {
  KORDeclareClass
 public:
  KORVtiLifeCycleApprove();
  void BuildGraph() override;
  int Activate() override;
  int Cancel() override;
  HRESULT RunTask(KORIProgressTaskUI* progress) override;
};

KORDeclareFactory(KORVtiLifeCycleApprove);

// KORVtiSave: the save of the current document into the PDM through the current engine, run as the task of a progress task.
#pragma once

#include "base/KORVtiStateCommand.h"

#include <KORTie.h>

class KORVtiSave : public KORVtiStateCommand {
  KORDeclareClass
 public:
  KORVtiSave();
  void BuildGraph() override;
  int Activate() override;
  int Cancel() override;
  HRESULT RunTask(KORIProgressTaskUI* progress) override;
};

KORDeclareFactory(KORVtiSave);

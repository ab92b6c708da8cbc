// KORVtiSaveAs: the save as of the current document into the PDM's work folder, run as the task of a progress task.
#pragma once

#include "base/KORVtiStateCommand.h"

#include <KORTie.h>

class KORVtiSaveAs : public KORVtiStateCommand {
  KORDeclareClass
 public:
  KORVtiSaveAs();
  void BuildGraph() override;
  int Activate() override;
  int Cancel() override;
  HRESULT RunTask(KORIProgressTaskUI* progress) override;
};

KORDeclareFactory(KORVtiSaveAs);

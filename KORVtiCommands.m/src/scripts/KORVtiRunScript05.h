// KORVtiRunScript05: the run-script command of slot 05.
#pragma once

#include <KORTie.h>

#include "scripts/KORVtiRunScript.h"

class KORVtiRunScript05 : public KORVtiRunScript {
  KORDeclareClass
 public:
  KORVtiRunScript05() : KORVtiRunScript("KORVtiRunScript05", "05") {}
};

KORDeclareFactory(KORVtiRunScript05);

// KORVtiRunScript06: the run-script command of slot 06.
#pragma once

#include <KORTie.h>

#include "scripts/KORVtiRunScript.h"

class KORVtiRunScript06 : public KORVtiRunScript {
  KORDeclareClass
 public:
  KORVtiRunScript06() : KORVtiRunScript("KORVtiRunScript06", "06") {}
};

KORDeclareFactory(KORVtiRunScript06);

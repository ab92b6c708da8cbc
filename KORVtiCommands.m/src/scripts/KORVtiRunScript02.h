// KORVtiRunScript02: the run-script command of slot 02.
#pragma once

#include <KORTie.h>

#include "scripts/KORVtiRunScript.h"

class KORVtiRunScript02 : public KORVtiRunScript {
  KORDeclareClass
 public:
  KORVtiRunScript02() : KORVtiRunScript("KORVtiRunScript02", "02") {}
};

KORDeclareFactory(KORVtiRunScript02);

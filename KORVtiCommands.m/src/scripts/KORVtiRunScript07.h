// KORVtiRunScript07: the run-script command of slot 07.
#pragma once

#include <KORTie.h>

#include "scripts/KORVtiRunScript.h"

class KORVtiRunScript07 : public KORVtiRunScript {
  KORDeclareClass
 public:
  KORVtiRunScript07() : KORVtiRunScript("KORVtiRunScript07", "07") {}
};

KORDeclareFactory(KORVtiRunScript07);

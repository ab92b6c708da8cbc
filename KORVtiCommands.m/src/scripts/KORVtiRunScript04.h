// KORVtiRunScript04: the run-script command of slot 04.
#pragma once

#include <KORTie.h>

#include "scripts/KORVtiRunScript.h"

class KORVtiRunScript04 : public KORVtiRunScript {
  KORDeclareClass
 public:
  KORVtiRunScript04() : KORVtiRunScript("KORVtiRunScript04", "04") {}
};

KORDeclareFactory(KORVtiRunScript04);

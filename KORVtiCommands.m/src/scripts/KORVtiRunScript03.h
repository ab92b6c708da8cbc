// KORVtiRunScript03: the run-script command of slot 03.
#pragma once

#include <KORTie.h>

#include "scripts/KORVtiRunScript.h"

class KORVtiRunScript03 : public KORVtiRunScript {
  KORDeclareClass
 public:
  KORVtiRunScript03() : KORVtiRunScript("KORVtiRunScript03", "03") {}
};

KORDeclareFactory(KORVtiRunScript03);

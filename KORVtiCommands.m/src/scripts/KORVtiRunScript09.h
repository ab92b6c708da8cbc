// KORVtiRunScript09: the run-script command of slot 09.
#pragma once

#include <KORTie.h>

#include "scripts/KORVtiRunScript.h"

class KORVtiRunScript09 : public KORVtiRunScript {
  KORDeclareClass
 public:
  KORVtiRunScript09() : KORVtiRunScript("KORVtiRunScript09", "09") {}
};

KORDeclareFactory(KORVtiRunScript09);

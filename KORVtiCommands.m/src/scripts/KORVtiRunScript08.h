// KORVtiRunScript08: the run-script command of slot 08.
#pragma once

#include <KORTie.h>

#include "scripts/KORVtiRunScript.h"

class KORVtiRunScript08 : public KORVtiRunScript {
  KORDeclareClass
 public:
  KORVtiRunScript08() : KORVtiRunScript("KORVtiRunScript08", "08") {}
};

KORDeclareFactory(KORVtiRunScript08);

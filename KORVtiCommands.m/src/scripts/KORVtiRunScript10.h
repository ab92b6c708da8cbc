// KORVtiRunScript10: the run-script command of slot 10.
#pragma once

#include <KORTie.h>

#include "scripts/KORVtiRunScript.h"

class KORVtiRunScript10 : public KORVtiRunScript {
  KORDeclareClass
 public:
  KORVtiRunScript10() : KORVtiRunScript("KORVtiRunScript10", "10") {}
};

KORDeclareFactory(KORVtiRunScript10);

// KORVtiRunScript01: the run-script command of slot 01.
#pragma once

#include <KORTie.h>

#include "scripts/KORVtiRunScript.h"

class KORVtiRunScript01 : public KORVtiRunScript {
  KORDeclareClass
 public:
  KORVtiRunScript01() : KORVtiRunScript("KORVtiRunScript01", "01") {}
};

KORDeclareFactory(KORVtiRunScript01);

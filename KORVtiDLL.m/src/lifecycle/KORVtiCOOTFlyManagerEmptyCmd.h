// KORVtiCOOTFlyManagerEmptyCmd: the command without behaviour that owns the idle subscription through which
// check out on the fly proposes, once the host is idle, the documents modified meanwhile.
#pragma once

#include <KORCommand.h>

class KORVtiCOOTFlyManagerEmptyCmd : public KORCommand {
  KORDeclareClass
 public:
  KORVtiCOOTFlyManagerEmptyCmd();
};

// KORIGenericProcessInfoNew: the interface of the row objects global refresh creates by class name.
#pragma once

#include "KORTie.h"

class KORIGenericProcessInfoNew : public KORBaseUnknown {
  KORDeclareInterface
};
KORDeclareHandle(KORIGenericProcessInfoNew);

template <class Impl>
using TIEKORIGenericProcessInfoNew = KORTieBase<KORIGenericProcessInfoNew, Impl>;

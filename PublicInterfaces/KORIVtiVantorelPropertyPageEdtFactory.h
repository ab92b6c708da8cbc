// KORIVtiVantorelPropertyPageEdtFactory: the factory interface through which the host makes the PDM options page.
#pragma once

#include "KORIGenericFactory.h"

class KORIVtiVantorelPropertyPageEdtFactory : public KORIGenericFactory {
  KORDeclareInterface
};
KORDeclareHandle(KORIVtiVantorelPropertyPageEdtFactory);

template <class Impl>
using TIEKORIVtiVantorelPropertyPageEdtFactory = KORTieGenericFactoryOps<KORIVtiVantorelPropertyPageEdtFactory, Impl>;

// KORIVtiScriptsSettingsFactory: the factory interface through which the host makes the scripts settings page.
#pragma once

#include "KORIGenericFactory.h"

class KORIVtiScriptsSettingsFactory : public KORIGenericFactory {
  KORDeclareInterface
};
KORDeclareHandle(KORIVtiScriptsSettingsFactory);

template <class Impl>
using TIEKORIVtiScriptsSettingsFactory = KORTieGenericFactoryOps<KORIVtiScriptsSettingsFactory, Impl>;

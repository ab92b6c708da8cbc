// The framework name every class and interface of the module carries, and the module's class macro over it.
#pragma once

#include "KORBaseUnknown.h"

#define KORVtiFrameworkName "KORVantorelIntegration"

// KORVtiImplementClass(KORVtiDBConnection, KORDataExtension, KORBaseUnknown, "KORApplicationFrame", "KORSession")
#define KORVtiImplementClass(Class, Kind, BaseClass, LateType, ...) \
  KORImplementClass(Class, Kind, BaseClass, LateType, KORVtiFrameworkName, __VA_ARGS__)

#define KORVtiImplementInterface(Interface, IIDText, BaseInterface) \
  KORImplementInterface(Interface, IIDText, BaseInterface, KORVtiFrameworkName)

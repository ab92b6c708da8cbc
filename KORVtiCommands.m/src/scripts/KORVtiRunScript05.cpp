// KORVtiRunScript05: the script of slot 05.
#include "scripts/KORVtiRunScript05.h"

#include "KORVtiFramework.h"

KORVtiImplementClass(KORVtiRunScript05, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiRunScript05)

// KORVtiRunScript06: the script of slot 06.
#include "scripts/KORVtiRunScript06.h"

#include "KORVtiFramework.h"

KORVtiImplementClass(KORVtiRunScript06, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiRunScript06)

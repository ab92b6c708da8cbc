// KORVtiRunScript03: the script of slot 03.
#include "scripts/KORVtiRunScript03.h"

#include "KORVtiFramework.h"

KORVtiImplementClass(KORVtiRunScript03, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiRunScript03)

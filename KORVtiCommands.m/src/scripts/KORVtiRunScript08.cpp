// KORVtiRunScript08: the script of slot 08.
#include "scripts/KORVtiRunScript08.h"

#include "KORVtiFramework.h"

KORVtiImplementClass(KORVtiRunScript08, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiRunScript08)

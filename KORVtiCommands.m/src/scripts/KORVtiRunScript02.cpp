// KORVtiRunScript02: the script of slot 02.
#include "scripts/KORVtiRunScript02.h"

#include "KORVtiFramework.h"

KORVtiImplementClass(KORVtiRunScript02, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiRunScript02)

// KORVtiRunScript01: the script of slot 01.
#include "scripts/KORVtiRunScript01.h"

#include "KORVtiFramework.h"

KORVtiImplementClass(KORVtiRunScript01, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiRunScript01)

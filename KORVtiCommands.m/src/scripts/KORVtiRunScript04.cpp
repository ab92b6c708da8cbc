// KORVtiRunScript04: the script of slot 04.
#include "scripts/KORVtiRunScript04.h"

#include "KORVtiFramework.h"

KORVtiImplementClass(KORVtiRunScript04, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiRunScript04)

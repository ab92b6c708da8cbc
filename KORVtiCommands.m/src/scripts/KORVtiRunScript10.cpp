// KORVtiRunScript10: the script of slot 10.
#include "scripts/KORVtiRunScript10.h"

#include "KORVtiFramework.h"

KORVtiImplementClass(KORVtiRunScript10, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiRunScript10)

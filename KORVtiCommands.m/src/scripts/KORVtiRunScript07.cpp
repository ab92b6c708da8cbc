// KORVtiRunScript07: the script of slot 07.
#include "scripts/KORVtiRunScript07.h"

#include "KORVtiFramework.h"

KORVtiImplementClass(KORVtiRunScript07, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiRunScript07)

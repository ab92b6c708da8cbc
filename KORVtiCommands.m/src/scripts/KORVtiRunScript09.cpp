// KORVtiRunScript09: the script of slot 09.
#include "scripts/KORVtiRunScript09.h"

#include "KORVtiFramework.h"

KORVtiImplementClass(KORVtiRunScript09, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiRunScript09)

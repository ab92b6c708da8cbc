// Identity of KORIGenericProcessInfoNew.
#include "KORIGenericProcessInfoNew.h"

#include "KORVtiFramework.h"

// Binds the interface to its fixed IID, with KORBaseUnknown as parent.
KORVtiImplementInterface(KORIGenericProcessInfoNew, "{83F8F984-E823-41D1-8B5F-1FCF6C58C386}", KORBaseUnknown)
